// A video controller state set up directly for the renderer tests, and a slow per-pixel
// reading of Vram to compare the renderers' output with.
#pragma once
#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <cstdint>
#include <cstring>

namespace tessel::test {

// A FrameBuffer slot no renderer writes: every DisplayColourTable entry differs from it.
constexpr uint16_t Untouched = 0xDEAD;

// Entry n of the colour table is 0x4000 + n, so a drawn slot names the entry it came from.
constexpr uint16_t Colour(int entry) {
    return static_cast<uint16_t>(0x4000 + entry);
}

inline void ClearVideo() {
    std::memset(&Vdc, 0, sizeof Vdc);
    std::memset(Vram, 0, sizeof Vram);
    std::memset(TileDirty, 255, sizeof TileDirty);
    std::memset(SpriteDirty, 255, sizeof SpriteDirty);
    VramWritten = true;
    for (auto& line : FrameBuffer)
        for (auto& slot : line)
            slot = Untouched;
    for (int n = 0; n < 512; ++n)
        DisplayColourTable[n] = Colour(n);
    DisplayPalettesWritten = ~0u;
}

// The map geometry and display width as MWR and HDR writes leave them.
inline void SetGeometry(uint16_t mwr, uint8_t hdr) {
    const int k = (mwr >> 4) & 3;
    const int width = k == 0 ? 32 : k == 1 ? 64 : 128;
    const int height = (mwr & 0x40) ? 64 : 32;
    Vdc.BatWidth = width;
    Vdc.BatHeight = height;
    Vdc.BatWidthLog2 = k == 0 ? 5 : k == 1 ? 6 : 7;
    Vdc.BatColumnMask = width - 1;
    Vdc.BatRowBaseMask = ~(width - 1);
    Vdc.BatRowMask = height - 1;
    Vdc.Registers[MWR] = mwr;
    Vdc.Registers[HDR] = hdr;
    Vdc.DisplayWidth = (hdr + 1) * 8;
    Vdc.TilesPerLine = hdr + 2;
}

// Deterministic words with about a quarter of their bits set, so that both layers have
// transparent and opaque pixels.
class SparseWords {
  public:
    explicit SparseWords(uint32_t seed) : state_(seed) {}
    uint16_t Next() { return static_cast<uint16_t>(Raw() & Raw()); }
    uint16_t Raw() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<uint16_t>(state_ >> 12);
    }

  private:
    uint32_t state_;
};

inline void FillVram(uint32_t seed) {
    SparseWords words(seed);
    for (auto& word : Vram)
        word = words.Next();
    for (int i = 0; i < 128 * 64; ++i)
        Vram[i] = words.Raw(); // map entries: any tile, palette, bit 11
}

// Colour index of pixel q (0 = leftmost) of a packed row.
constexpr uint32_t PixelIndex(uint32_t packed, int q) {
    return (packed >> (4 * PixelNibble[q])) & 15;
}

// Colour index of pixel `column` (0-7) of tile row `row` of a tile, straight from Vram.
inline int TileIndex(uint32_t tile, int row, int column) {
    const int planes[4] = {Vram[tile * 16 + row] & 0xFF, Vram[tile * 16 + row] >> 8,
                           Vram[tile * 16 + 8 + row] & 0xFF, Vram[tile * 16 + 8 + row] >> 8};
    int index = 0;
    for (int k = 0; k < 4; ++k)
        index |= ((planes[k] >> (7 - column)) & 1) << k;
    return index;
}

struct BackgroundPixel {
    int palette, index;
};

// Map pixel (mapX, mapY), both wrapped to the map's size.
inline BackgroundPixel MapPixel(int32_t mapX, int32_t mapY) {
    const int width = Vdc.BatColumnMask + 1, height = Vdc.BatRowMask + 1;
    const int x = ((mapX % (8 * width)) + 8 * width) % (8 * width);
    const int y = ((mapY % (8 * height)) + 8 * height) % (8 * height);
    const uint16_t entry = Vram[(y / 8) * width + x / 8];
    return {entry >> 12, TileIndex(entry & 0x7FF, y % 8, x % 8)};
}

inline uint16_t MapColour(int32_t mapX, int32_t mapY) {
    const BackgroundPixel pixel = MapPixel(mapX, mapY);
    return Colour(pixel.palette * 16 + pixel.index);
}

} // namespace tessel::test
