#include "video/IO_Palette.h"

namespace tessel {
void PaletteInstall() {}
void BuildColourTable(uint32_t, uint32_t, uint32_t) {}
} // namespace tessel
