#include "video/IO_Palette.h"

#include "io/IO.h"
#include "platform/FrameSink.h"
#include "video/IO_Video.h"

#include <bit>
#include <cstring>

namespace tessel {

uint16_t DisplayColourTable[512];
uint32_t DisplayPalettesWritten = ~0u;
PaletteState Palette;

namespace {

uint16_t ColourToPixel[512];

// Colour 0 of every background palette shows the backdrop (entry 0); sprite colour 0 is
// transparent, so those slots are never written, except entry $100's: the console shows it in
// the border around the display window.
void SetDisplayColour(int entry, uint16_t value) {
    uint16_t pixel = ColourToPixel[value & 511];
    if (entry == 0) {
        for (int slot = 0; slot < 256; slot += 16)
            DisplayColourTable[slot] = pixel;
        DisplayPalettesWritten |= 0xFFFF;
    } else if ((entry & 15) || entry == BorderSlot) {
        DisplayColourTable[entry] = pixel;
        DisplayPalettesWritten |= 1u << (entry >> 4);
    }
}

void RefreshAllColours() {
    for (int n = 0; n < 512; ++n)
        SetDisplayColour(n, Palette.Entries[n]);
}

void ClearPalette() {
    for (int n = 0; n < 512; ++n) {
        Palette.Entries[n] = 0;
        DisplayColourTable[n] = 0;
    }
    DisplayPalettesWritten = ~0u;
}

void AdvanceAddress() {
    Palette.Address = (Palette.Address + 1) & 511;
}

// The control register selects the dot clock and the frame; the colours stay as they are.
void WriteControl(uint8_t v) {
    Palette.Control = v;
}

uint8_t ReadAddressLow() {
    return Palette.Address & 0xFF;
}
void WriteAddressLow(uint8_t v) {
    Palette.Address = (Palette.Address & 0x100) | v;
}
uint8_t ReadAddressHigh() {
    return Palette.Address >> 8;
}
void WriteAddressHigh(uint8_t v) {
    Palette.Address = (Palette.Address & 0xFF) | ((v & 1) << 8);
}

uint8_t ReadDataLow() {
    return Palette.Entries[Palette.Address] & 0xFF;
}
// A colour changed while a line is shown changes the dots drawn after the write.
void WriteEntry(uint16_t entry) {
    if (entry == Palette.Entries[Palette.Address]) return;
    VdcCatchUpDots();
    Palette.Entries[Palette.Address] = entry;
    SetDisplayColour(Palette.Address, entry);
}

void WriteDataLow(uint8_t v) {
    WriteEntry(static_cast<uint16_t>((Palette.Entries[Palette.Address] & 0x100) | v));
}

uint8_t ReadDataHigh() {
    uint8_t v = Palette.Entries[Palette.Address] >> 8;
    AdvanceAddress();
    return v;
}
void WriteDataHigh(uint8_t v) {
    WriteEntry(static_cast<uint16_t>((Palette.Entries[Palette.Address] & 0xFF) | ((v & 1) << 8)));
    AdvanceAddress();
}

} // namespace

uint16_t PaletteEntry(int entry) {
    return Palette.Entries[entry & 511];
}

void PaletteSetEntry(int entry, uint16_t colour) {
    Palette.Entries[entry & 511] = colour & 511;
    SetDisplayColour(entry & 511, colour & 511);
}

namespace {

// Left shift that turns into a right shift when the field is narrower than three bits, so a
// component always lands in the top bits its field has (and vanishes for an empty mask).
uint32_t PlaceComponent(uint32_t component, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = (31 - std::countl_zero(mask)) - 2;
    return shift >= 0 ? component << shift : component >> -shift;
}

} // namespace

void BuildColourTable(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    for (uint32_t c = 0; c < 512; ++c) {
        uint32_t pixel = PlaceComponent(c & 7, blueMask) | PlaceComponent((c >> 3) & 7, redMask) |
                         PlaceComponent((c >> 6) & 7, greenMask);
        ColourToPixel[c] = static_cast<uint16_t>(pixel);
    }
    RefreshAllColours();
}

void PaletteReset() {
    ClearPalette();
    Palette.Address = 0;
}

int32_t DotClockOf(uint8_t control) {
    constexpr int32_t Clocks[4] = {DotClock5Mhz, DotClock7Mhz, DotClock10Mhz, DotClock10Mhz};
    return Clocks[control & PaletteControlDotClock];
}

int32_t PaletteDotClock() {
    return DotClockOf(Palette.Control);
}

void PaletteInstall() {
    IoAddDevice({{0x0400, nullptr, WriteControl},
                 {0x0402, ReadAddressLow, WriteAddressLow},
                 {0x0403, ReadAddressHigh, WriteAddressHigh},
                 {0x0404, ReadDataLow, WriteDataLow},
                 {0x0405, ReadDataHigh, WriteDataHigh}},
                8, PaletteReset);
}

bool PaletteStateCheck(const uint8_t* block) {
    PaletteState loaded;
    std::memcpy(&loaded, block, sizeof loaded);
    return loaded.Address <= 511;
}

void PaletteStateApply(const uint8_t*) {
    RefreshAllColours();
}

} // namespace tessel
