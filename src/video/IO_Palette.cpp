#include "video/IO_Palette.h"

namespace tessel {

uint16_t DisplayColourTable[512];

void PaletteInstall() {}
void PaletteReset() {}
bool PaletteSaveState(TBinaryFile&) { return false; }
bool PaletteLoadState(TBinaryFile&) { return false; }
void BuildColourTable(uint32_t, uint32_t, uint32_t) {}

} // namespace tessel
