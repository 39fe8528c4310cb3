// The colour encoder: 512 palette entries of 9-bit colour, kept converted to display pixels.
#pragma once
#include "io/StateBlock.h"

#include <cstdint>

namespace tessel {

// $0400 written: the control register; its bits 0-1 pick the dot clock (5.37, 7.16, 10.74 MHz).
constexpr uint8_t PaletteControlDotClock = 0x03;

// The state block, in its file layout.
#pragma pack(push, 1)
struct PaletteState {
    uint8_t Control;
    uint16_t Entries[512]; // bits 0-2 blue, 3-5 red, 6-8 green
    uint16_t Address;      // 0-511
};
#pragma pack(pop)
static_assert(sizeof(PaletteState) == 1027);
extern PaletteState Palette;

// Entry n converted to the display surface's pixel format. Slots 0, 16, ..., 240 all hold
// entry 0 (the backdrop); sprite colour-0 slots stay 0 but for entry $100's, the border colour.
extern uint16_t DisplayColourTable[512];
constexpr int BorderSlot = 0x100;
// Bit p set: a slot of palette p (slots 16p to 16p + 15) may have changed since the drawing last
// took the palettes' colours (UpdatePairColours). Whatever writes the table sets it.
extern uint32_t DisplayPalettesWritten;

void PaletteInstall();
void PaletteReset();
// Refuses an address past 511; a taken block recomputes the display colours.
bool PaletteStateCheck(const uint8_t* block);
void PaletteStateApply(const uint8_t* block);
inline constexpr StateField PaletteStateFields[] = {{"PaletteState", sizeof(PaletteState), &Palette}};
inline constexpr StateBlock PaletteStateBlock{.name = "colour encoder",
                                              .fields = PaletteStateFields,
                                              .check = PaletteStateCheck,
                                              .apply = PaletteStateApply};
void BuildColourTable(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
// A palette entry's 9-bit colour (bits 0-2 blue, 3-5 red, 6-8 green), read and set as the data
// ports do it, for a debugger's palette viewer and memory editor.
uint16_t PaletteEntry(int entry);
void PaletteSetEntry(int entry, uint16_t colour);
// The pixel clock chosen by control register bits 0-1, in pixels per second: of the encoder
// now, or of a control byte.
int32_t PaletteDotClock();
int32_t DotClockOf(uint8_t control);

} // namespace tessel
