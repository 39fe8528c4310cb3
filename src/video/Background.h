// The background layer: the tile map drawn into FrameBuffer through the tile cache.
#pragma once
#include <cstdint>

namespace tessel {

// 256 lines of 576 slots; display pixel x of line d is slot 32 + x. Slots 0-31 are a left
// margin and the slots after 32 + 512 a right margin: pixels off either edge land there.
constexpr int FrameBufferLines = 256;
constexpr int FrameBufferPitch = 576;
constexpr int FrameBufferMargin = 32;
extern uint16_t FrameBuffer[FrameBufferLines][FrameBufferPitch];

// The widest display window a picture line holds (64 tiles, the 10.74 MHz picture). Wider
// display windows (HDR above 63) are drawn this wide, so that neither layer reaches past the
// right margin of a line.
constexpr int MaxDisplayWidth = 512;
constexpr int MaxTilesPerLine = MaxDisplayWidth / 8 + 1;

// Packed rows of every tile: TileCache[t][r] holds the eight 4-bit colour indices of row r,
// pixel q (0 = leftmost) in nibble PixelNibble[q], bit k of a nibble being the plane-k bit.
// Valid while TileDirty[t] is clear. Sprite patterns are packed the same way.
extern uint32_t TileCache[2048][8];
constexpr int PixelNibble[8] = {1, 3, 5, 7, 0, 2, 4, 6};

// Display colours of the 32 palettes (16 background, then 16 sprite) by bytes of a packed row.
// Byte k of a row holds pixel k in its high nibble and pixel k + 4 in its low one, so
// PairColours[p][byte] holds the colour of pixel k in its low half and that of pixel k + 4 in
// its high half. Valid after UpdatePairColours, which rebuilds each palette whose
// DisplayColourTable entries changed since it was last built.
extern uint32_t PairColours[32][256];
void UpdatePairColours();

// The display colours of a packed row's eight pixels as two groups of four 16-bit lanes,
// pixel 0 in the low lane of the first: stored little-endian, each group is four slots.
struct ColourGroups {
    uint64_t first, second;
};
inline ColourGroups RowColours(uint32_t packed, const uint32_t* pairs) {
    constexpr uint64_t Even = 0x0000FFFF0000FFFF;
    const uint64_t a = pairs[packed & 0xFF] | uint64_t{pairs[(packed >> 16) & 0xFF]} << 32; // pixels 0 4 2 6
    const uint64_t b = pairs[(packed >> 8) & 0xFF] | uint64_t{pairs[packed >> 24]} << 32;   // pixels 1 5 3 7
    return {(a & Even) | (b & Even) << 16, ((a >> 16) & Even) | (b & ~Even)};
}

// Packs four plane bytes (bit 7 = leftmost pixel) into the nibble order of TileCache.
uint32_t PackPlanes(uint32_t plane0, uint32_t plane1, uint32_t plane2, uint32_t plane3);

// The display width actually drawn: DisplayWidth cut to 0..MaxDisplayWidth.
int32_t DrawnWidth();

// With the background off the display window shows colour 0.
void DrawBackgroundLines(int32_t first, int32_t last);
// Fills the display window of lines first to last with one display colour.
void FillDisplayLines(int32_t first, int32_t last, uint16_t colour);
// How lines are composed: portably, with byte shuffles, or with byte shuffles two tiles at a
// time. The widest the processor has is the default; UseCompose picks one, or the next narrower
// one the processor has, and returns whether it got the one it asked for.
enum class ComposeWay { Portable, Shuffles, WideShuffles };
bool UseCompose(ComposeWay way);

void RefreshTile(int32_t tile);

// The background under 24 pixels of map line mapLine, starting at the left edge of map column
// `column` (both wrapped to the map): opacity bits straight from Vram (bit 23 = the first
// pixel), and the display colours as the background draws them (from PairColours, so after
// UpdatePairColours).
uint32_t BackgroundOpacity24(int32_t column, uint32_t mapLine);
void BackgroundColours24(int32_t column, uint32_t mapLine, uint16_t* colours);

} // namespace tessel
