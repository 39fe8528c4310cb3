// Colour encoder (placeholder until the device lands).
#pragma once
#include <cstdint>

namespace tessel {
void PaletteInstall();
void BuildColourTable(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
} // namespace tessel
