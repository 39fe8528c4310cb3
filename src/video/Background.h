// The background layer: the tile map drawn into FrameBuffer through the tile cache.
#pragma once
#include <cstdint>

namespace tessel {

// 256 lines of 416 slots; display pixel x of line d is slot 32 + x. Slots 0-31 are a left
// margin and the slots after 32 + 352 a right margin: pixels off either edge land there.
constexpr int FrameBufferLines = 256;
constexpr int FrameBufferPitch = 416;
constexpr int FrameBufferMargin = 32;
extern uint16_t FrameBuffer[FrameBufferLines][FrameBufferPitch];

// The widest display the presented surface shows. Wider display windows (HDR above 43) are
// drawn this wide, so that neither layer reaches past the right margin of a line.
constexpr int MaxDisplayWidth = 352;
constexpr int MaxTilesPerLine = MaxDisplayWidth / 8 + 1;

// Packed rows of every tile: TileCache[t][r] holds the eight 4-bit colour indices of row r,
// pixel q (0 = leftmost) in nibble PixelNibble[q], bit k of a nibble being the plane-k bit.
// Valid while TileDirty[t] is clear. Sprite patterns are packed the same way.
extern uint32_t TileCache[2048][8];
constexpr int PixelNibble[8] = {1, 3, 5, 7, 0, 2, 4, 6};

// Colour index of pixel q (0 = leftmost) of a packed row.
constexpr uint32_t PixelIndex(uint32_t packed, int q) {
    return (packed >> (4 * PixelNibble[q])) & 15;
}

// Packs four plane bytes (bit 7 = leftmost pixel) into the nibble order of TileCache.
uint32_t PackPlanes(uint32_t plane0, uint32_t plane1, uint32_t plane2, uint32_t plane3);

// The display width actually drawn: DisplayWidth cut to 0..MaxDisplayWidth.
int32_t DrawnWidth();

void DrawBackgroundLines(int32_t first, int32_t last);

// The tiles of one map row that a line shows, fetched once for the eight lines they cover.
struct MapTiles {
    int32_t count;
    const uint32_t* rows[MaxTilesPerLine];  // TileCache entry of each tile
    const uint32_t* pairs[MaxTilesPerLine]; // colours of its palette, by pairs of pixels
};
// Fetches TilesPerLine tiles (cut to 1..MaxTilesPerLine) from map word mapIndex on along its
// map row, wrapping at the row's end, and rebuilds those that are stale.
void FetchMapTiles(MapTiles& tiles, uint32_t mapIndex);
// Writes line pixelRow of the fetched tiles from destination on.
void ComposeTileLine(uint16_t* destination, const MapTiles& tiles, int32_t pixelRow);
void RefreshTile(int32_t tile);

// The background under 24 pixels of map line mapLine, starting at the left edge of map column
// `column` (both wrapped to the map): opacity bits straight from Vram (bit 23 = the first
// pixel), and the display colours as the background draws them.
uint32_t BackgroundOpacity24(int32_t column, uint32_t mapLine);
void BackgroundColours24(int32_t column, uint32_t mapLine, uint16_t* colours);

} // namespace tessel
