// The video display controller as the processor sees it: four ports, twenty registers, VRAM,
// the status byte, the VRAM copy and the sprite DMA; and its line clock VdcLine.
#pragma once
#include "io/StateBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tessel {

class FrameSink;

// Register numbers.
enum VdcRegister : int {
    MAWR = 0,
    MARR = 1,
    VWR = 2,
    CR = 5,
    RCR = 6,
    BXR = 7,
    BYR = 8,
    MWR = 9,
    HSR = 10,
    HDR = 11,
    VPR = 12,
    VDW = 13,
    VCR = 14,
    DCR = 15,
    SOUR = 16,
    DESR = 17,
    LENR = 18,
    SATB = 19,
};
constexpr int VdcRegisterCount = 20;

// Control register (CR) bits.
constexpr uint16_t CrRasterIrq = 0x0004, CrVblankIrq = 0x0008, CrSprites = 0x0040, CrBackground = 0x0080;
// DMA control register (DCR) bits.
constexpr uint16_t DcrDmaEndIrq = 0x0001, DcrCopyEndIrq = 0x0002, DcrDmaEveryFrame = 0x0010;

// Status byte bits.
constexpr uint8_t StatusCollision = 0x01, StatusRaster = 0x04, StatusSpriteDmaEnd = 0x08,
                  StatusVramCopyEnd = 0x10, StatusVerticalBlank = 0x20;

// The controller's state record; its bytes are the 662-byte state block, field by field.
#pragma pack(push, 1)
struct VdcState {
    uint8_t Status;
    uint8_t WriteLatch;
    int32_t VramIncrement;
    int32_t SelectedRegister;
    uint16_t Registers[VdcRegisterCount];
    uint16_t SpriteTable[64][4]; // words Y, X, pattern, attributes
    int32_t BatColumnMask;       // width - 1
    int32_t BatRowBaseMask;      // NOT (width - 1)
    int32_t BatRowMask;          // height - 1
    int32_t BatWidthLog2;
    int32_t TilesPerLine;
    int32_t DisplayWidth;
    int32_t VdwLines; // (VDW AND $1FF) + 1 at the last VDW high-byte write; nothing reads it
    int32_t SpriteDmaEndLine;
    int32_t NextDrawLine;
    int32_t FirstDrawnLine;
    int32_t LastDrawnLine;
    int32_t DisplayEndLine;
    uint8_t DeferredVblank;
    uint8_t ScrollChanged;
    uint8_t SpriteDmaPending;
    int32_t ByrReferenceLine;
    int32_t SavedByrReferenceLine;
    int32_t SavedBxr;
    int32_t SavedByr;
    int32_t CurrentLine;
    int32_t FrameCounter;
    int32_t Reserved637; // 0 after reset; nothing else writes or reads it
    uint32_t FpsTick;    // the frame-rate clock once kept here: 0 after reset, nothing writes or reads it
    int32_t FpsFrames;   // as FpsTick
    int32_t BatWidth;
    int32_t BatHeight; // nothing reads it
    int32_t Fps;       // as FpsTick
    uint8_t FrameSkip;
};
#pragma pack(pop)
static_assert(sizeof(VdcState) == 662);
static_assert(offsetof(VdcState, BatColumnMask) == 562 && offsetof(VdcState, DeferredVblank) == 610 &&
              offsetof(VdcState, ByrReferenceLine) == 613 && offsetof(VdcState, FpsTick) == 641 &&
              offsetof(VdcState, FrameSkip) == 661);

// ScrollChanged: no scroll write since the last line, the first one before the line's scroll
// latch, or after it.
constexpr uint8_t ScrollChangedEarly = 1, ScrollChangedLate = 2;

constexpr int VramWords = 32768;
// Word addresses past $7FFF wrap onto Vram, as the write address's own increment does.
constexpr uint32_t VramMask = VramWords - 1;
extern VdcState Vdc;
extern uint16_t Vram[VramWords];
extern uint8_t TileDirty[2048];  // 255: the tile's cached pixels may be stale
extern uint8_t SpriteDirty[512]; // 255: the pattern's cached pixels may be stale
// Set with every mark above: the map words and tiles the background fetched last may have changed.
extern bool VramWritten;
// VRAM word `word` changed from outside the ports (a debugger's memory editor): marks what
// depends on it, as a write through the ports does.
void VdcMarkWritten(uint32_t word);

void VdcInstall();
void VdcReset();
// Refuses a record whose values would index outside the arrays; a taken block marks the pattern
// caches stale and re-points the data-port slots.
bool VdcStateCheck(const uint8_t* block);
void VdcStateApply(const uint8_t* block);
inline constexpr StateField VdcStateFields[] = {{"Vram", sizeof Vram, Vram},
                                                {"VdcState", sizeof(VdcState), &Vdc}};
inline constexpr StateBlock VdcStateBlock{.name = "video display controller",
                                          .fields = VdcStateFields,
                                          .check = VdcStateCheck,
                                          .apply = VdcStateApply};
void SetDisplayHeight(int32_t lines);
// VDW and VPR as written take effect (a write in the active display waits for the frame's start).
void VdcApplyVerticalTiming();
// Copies `words` words from `source` to `destination` as one block move; whatever runs past word
// $7FFF of either is not copied.
void CopyVramWords(uint16_t source, uint16_t destination, int32_t words);
// Advances one line, which starts at cycle `start`.
void VdcLine(int64_t start);
// Measured on the reference: a handler of the raster interrupt that writes a scroll register
// within this many cycles of the line's start changes the match line itself, later the next:
// the line takes its scroll values then (its scroll latch; only a raster line has one).
constexpr int32_t ScrollLatchCycles = 72;
// Where the beam is at ClockNow(): the line (CurrentLine) and the dot of it in the current dot
// clock, counted from the line's start (the moment VdcLine runs, as the last line's display ends).
struct TBeam {
    int32_t line;
    int32_t dot;
};
TBeam VdcBeam();
// Before a write that changes the picture: draws the lines before the beam's line as they stood,
// and (VdcCatchUpDots) the dots of the beam's line drawn so far, so that the change shows from
// the beam on. Cheap when nothing was written in the display: inline, as it comes before every
// VRAM write.
void VdcDrawLinesBefore(int32_t end);
inline void VdcCatchUpLines() {
    const int32_t end = std::min(int32_t{Vdc.CurrentLine}, Vdc.LastDrawnLine + 1);
    if (Vdc.NextDrawLine < end && !Vdc.FrameSkip) VdcDrawLinesBefore(end);
}
void VdcCatchUpDots();
// Where VdcLine hands each finished frame at the last display line. Without a sink frames are
// dropped and none is skipped.
void SetFrameSink(FrameSink* sink);

} // namespace tessel
