// The video controller on the machine's clock: where its line began, the events it schedules
// (the line's scroll latch, the ends of the two DMAs), the DMAs that run only while the display
// does not fetch (first the sprite table's, then a VRAM-to-VRAM copy), and what the line and the
// frame took at their start. Saved as one block after the blocks of version 3.
#pragma once
#include "io/StateBlock.h"

#include <cstdint>

namespace tessel {

#pragma pack(push, 1)
struct VdcTimingState {
    int64_t LineStart;     // the cycle the current line began
    int64_t ScrollLatchAt; // ClockNever: none due
    int64_t CopyEndAt;     // ClockNever: no copy running
    int64_t BlankIrqAt;    // the vertical-blank interrupt, just after its line's display start
    int64_t TableStartAt;  // the sprite-table DMA under way began then; ClockNever: none
    int32_t TableWords;    // the words of it copied so far
    int32_t CopyWords;     // words of the copy under way or waiting for the blank; 0: none
    int32_t CopyWordsLeft; // of those, the words not copied by CopyEndAt's reckoning
    uint16_t CopySource, CopyDestination;
    uint16_t SavedCr;        // CR before the line's first write of it or of a scroll register
    uint8_t PastScrollLatch; // the line's scroll values are taken
    uint8_t BurstMode;       // neither layer was on as the frame began: the window shows the border
    uint8_t VerticalPending; // VDW or VPR written in the active display: taken at the frame's start
};
#pragma pack(pop)
static_assert(sizeof(VdcTimingState) == 61);
extern VdcTimingState VdcTiming;

// The cycles from a line's start to its display's first dot, for the current width and dot
// clock: the display ends where the next line starts, but for a few master clocks.
int32_t DisplayStartCycles();
int32_t MasterClocksPerDot();

// The handler of ClockEvent::Video: the scroll latch, the vertical-blank interrupt and the
// DMAs' ends, whichever are due; and the cycle of the next of them (ClockNever: none).
void VdcEvent();
int64_t VdcNextEvent();
// At each line's start (VdcLine): the line's cycle, the scroll latch asked for `latch` cycles
// on (0: none), the vertical-blank interrupt when the line raises it (measured on the reference:
// just after the line's display start, not at its start as the raster interrupt), and the DMAs that
// start with the blank or stop at the frame's start.
void VdcTimingLine(int64_t start, int32_t latch, bool blankIrq);
// Before a VRAM write into the sprite table's words: the sprite-table DMA under way copies the
// words it has reached by now.
void VdcSpriteTableCatchUp();
// The LENR high-byte write: a copy of LENR + 1 words from SOUR to DESR; SOUR and DESR move on
// at once, the words when the copy ends.
void StartVramCopy();

void VdcTimingReset();
// Refuses cycles out of step with each other, lengths and flags out of range; a taken block
// schedules the controller's next event.
bool VdcTimingCheck(const uint8_t* block);
void VdcTimingApply(const uint8_t* block);
// A version 3 state has no timing: its line started at `lineStart`, no latch or copy is due, the
// frame's layers are taken from CR.
void VdcTimingFromV3(int64_t lineStart);
inline constexpr StateField VdcTimingFields[] = {{"VdcTiming", sizeof(VdcTimingState), &VdcTiming}};
inline constexpr StateBlock VdcTimingBlock{
    .name = "video timing", .fields = VdcTimingFields, .check = VdcTimingCheck, .apply = VdcTimingApply};

} // namespace tessel
