// The video memory as pictures and the video registers as text, for the debugger's viewers:
// tiles, sprite patterns, the background map, the sprite table and the palette, decoded from a
// snapshot's VRAM, sprite table and colour table as the renderers read them. Pixels are 0xFFRRGGBB.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

struct TMachineSnapshot;

constexpr int TileCount = 2048, SpritePatternCount = 512, SpriteCount = 64, PaletteEntries = 512;

// A 9-bit colour (bits 0-2 blue, 3-5 red, 6-8 green) as 0xFFRRGGBB.
uint32_t ColourRgb(uint16_t colour);
// Palette entry n's colour.
uint32_t PaletteRgb(const TMachineSnapshot& m, int entry);

// Tile t (8x8) in background palette p, rows top to bottom; colour 0 shows entry 0 (the
// backdrop), as the background draws it.
void TilePixels(const TMachineSnapshot& m, int tile, int palette, uint32_t out[64]);
// Sprite pattern n (16x16) in sprite palette p; colour 0 (transparent) shows the backdrop.
void SpritePatternPixels(const TMachineSnapshot& m, int pattern, int palette, uint32_t out[256]);

struct TSpriteInfo {
    int x = 0, y = 0; // top-left display pixel and line (may be off screen)
    int width = 16, height = 16;
    int pattern = 0; // the base pattern the cells count from
    int palette = 0; // sprite palette 0-15
    bool front = false, flipX = false, flipY = false;
};
TSpriteInfo SpriteInfo(const TMachineSnapshot& m, int sprite);
// The whole sprite as drawn, flips applied; width x height pixels.
std::vector<uint32_t> SpritePixels(const TMachineSnapshot& m, const TSpriteInfo& sprite);

// The background map: its size in tiles and, as 8W x 8H pixels, its picture.
int MapColumns(const TMachineSnapshot& m);
int MapRows(const TMachineSnapshot& m);
std::vector<uint32_t> MapPixels(const TMachineSnapshot& m);
// The display window over the map: left and top in map pixels (BXR, BYR), its size in pixels.
struct TWindow {
    int left, top, width, height;
};
TWindow VisibleWindow(const TMachineSnapshot& m);

// The video controller's and the colour encoder's registers, each a name and its meaning.
std::vector<std::pair<std::string, std::string>> VideoRegisterRows(const TMachineSnapshot& m);

} // namespace tessel
