#include "video/Background.h"

#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESSEL_BYTE_SHUFFLE 1
#endif

namespace tessel {

uint16_t FrameBuffer[FrameBufferLines][FrameBufferPitch];
uint32_t TileCache[2048][8];
uint32_t PairColours[32][256];

namespace {
uint16_t PairSource[512]; // the DisplayColourTable entries PairColours was built from

// The 16 display colours of each palette as low bytes and high bytes: a byte shuffle looks up
// eight pixels at once.
struct SplitPalette {
    alignas(16) uint8_t low[16];
    alignas(16) uint8_t high[16];
};
SplitPalette SplitColours[32];
} // namespace

namespace {

// The plane-0 bits of a plane byte moved to their places in a packed row.
constexpr std::array<uint32_t, 256> PlaneSpread = [] {
    std::array<uint32_t, 256> spread{};
    for (int byte = 0; byte < 256; ++byte)
        for (int q = 0; q < 8; ++q)
            if (byte & (0x80 >> q)) spread[byte] |= 1u << (4 * PixelNibble[q]);
    return spread;
}();

// The packed rows of a tile, rebuilt first if the tile changed since they were.
const uint32_t* CachedTile(uint32_t tile) {
    if (TileDirty[tile]) {
        TileDirty[tile] = 0;
        RefreshTile(static_cast<int32_t>(tile));
    }
    return TileCache[tile];
}

// Map word of the entry in column `column` of the map row holding map line mapLine.
uint32_t MapEntryIndex(uint32_t column, uint32_t mapLine) {
    const uint32_t row = (mapLine >> 3) & static_cast<uint32_t>(Vdc.BatRowMask);
    const uint32_t rowBase = row << (Vdc.BatWidthLog2 & 15);
    return (rowBase + (column & static_cast<uint32_t>(Vdc.BatColumnMask))) & VramMask;
}

void WriteTileRow(uint16_t* destination, uint32_t packed, const uint32_t* pairs) {
    const ColourGroups colours = RowColours(packed, pairs);
    std::memcpy(destination, &colours.first, 8);
    std::memcpy(destination + 4, &colours.second, 8);
}

// The tiles of one map row that a line shows, fetched once for the eight lines they cover.
struct MapTiles {
    int32_t count;
    const uint32_t* rows[MaxTilesPerLine]; // TileCache entry of each tile
    uint32_t palettes[MaxTilesPerLine];
};

// Tiles `from` to `to` - 1 of those from map word `first` on along its map row (wrapping at the
// row's end), those that are stale rebuilt.
void FetchMapTiles(MapTiles& tiles, uint32_t first, int32_t from, int32_t to) {
    const uint32_t columnMask = static_cast<uint32_t>(Vdc.BatColumnMask);
    const uint32_t rowBase = first & static_cast<uint32_t>(Vdc.BatRowBaseMask);
    for (int32_t n = from; n < to; ++n) {
        const uint32_t entry = Vram[(rowBase + ((first + static_cast<uint32_t>(n)) & columnMask)) & VramMask];
        tiles.rows[n] = CachedTile(entry & 0x7FF);
        tiles.palettes[n] = entry >> 12;
    }
}

// The tiles fetched last, kept while VRAM and the map's shape stay as they were: a raster effect
// draws its lines one at a time, most of them from the same map row as the line before, or a few
// columns on along it.
struct FetchedTiles {
    MapTiles tiles;
    uint32_t mapIndex;
    int32_t columnMask, rowBaseMask, tilesPerLine;
};
FetchedTiles Fetched;

// The tiles kept, moved `by` places towards the first (towards the last when negative); the
// places left open are fetched.
void MoveTiles(MapTiles& tiles, uint32_t first, int32_t by) {
    const int32_t kept = tiles.count - std::abs(by);
    const int32_t to = by > 0 ? 0 : -by, from = by > 0 ? by : 0;
    std::memmove(&tiles.rows[to], &tiles.rows[from], static_cast<size_t>(kept) * sizeof tiles.rows[0]);
    std::memmove(&tiles.palettes[to], &tiles.palettes[from],
                 static_cast<size_t>(kept) * sizeof tiles.palettes[0]);
    if (by > 0)
        FetchMapTiles(tiles, first, kept, tiles.count);
    else
        FetchMapTiles(tiles, first, 0, -by);
}

// The widest map's columns.
constexpr uint32_t MaxMapColumns = 128;

// Along the map row of the tiles kept, a move by fewer places than there are tiles keeps some
// of them: the places moved towards the first tile (negative: towards the last), or 0 (none kept).
int32_t KeptTilesMove(const FetchedTiles& f, uint32_t first) {
    const uint32_t columnMask = static_cast<uint32_t>(Vdc.BatColumnMask);
    const uint32_t rowBaseMask = static_cast<uint32_t>(Vdc.BatRowBaseMask);
    if (columnMask >= MaxMapColumns || (first & rowBaseMask) != (f.mapIndex & rowBaseMask)) return 0;
    const int32_t ahead = static_cast<int32_t>((first - f.mapIndex) & columnMask);
    const int32_t behind = static_cast<int32_t>(columnMask + 1) - ahead;
    if (std::min(ahead, behind) >= f.tiles.count) return 0;
    return ahead < behind ? ahead : -behind;
}

// TilesPerLine tiles (cut to 1..MaxTilesPerLine) from map word `first` on along its map row.
const MapTiles& TilesFrom(uint32_t first) {
    FetchedTiles& f = Fetched;
    const bool kept = !VramWritten && f.columnMask == Vdc.BatColumnMask &&
                      f.rowBaseMask == Vdc.BatRowBaseMask && f.tilesPerLine == Vdc.TilesPerLine;
    if (kept && first == f.mapIndex) return f.tiles;
    if (const int32_t move = kept ? KeptTilesMove(f, first) : 0; move != 0) {
        MoveTiles(f.tiles, first, move);
    } else {
        VramWritten = false;
        f.tiles.count = std::clamp(int32_t{Vdc.TilesPerLine}, 1, MaxTilesPerLine);
        FetchMapTiles(f.tiles, first, 0, f.tiles.count);
        f.columnMask = Vdc.BatColumnMask;
        f.rowBaseMask = Vdc.BatRowBaseMask;
        f.tilesPerLine = Vdc.TilesPerLine;
    }
    f.mapIndex = first;
    return f.tiles;
}

// Writes pixel rows `row` to `row` + lines - 1 of the fetched tiles from destination on, one a
// FrameBuffer line: the lines of one map row take one call.
void ComposeTileLinesPortable(uint16_t* destination, const MapTiles& tiles, uint32_t row, int32_t lines) {
    for (; lines > 0; --lines, ++row, destination += FrameBufferPitch)
        for (int32_t n = 0; n < tiles.count; ++n)
            WriteTileRow(destination + 8 * n, tiles.rows[n][row], PairColours[tiles.palettes[n]]);
}

#ifdef TESSEL_BYTE_SHUFFLE
// The same with byte shuffles: a packed row's byte k holds pixel k in its high nibble and pixel
// k + 4 in its low one, so the two nibble halves side by side are the eight colour indices.
__attribute__((target("ssse3"))) inline __m128i TileIndices(uint32_t packed) {
    const __m128i nibble = _mm_set1_epi8(0x0F), bytes = _mm_cvtsi32_si128(static_cast<int>(packed));
    return _mm_unpacklo_epi32(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble), _mm_and_si128(bytes, nibble));
}

__attribute__((target("ssse3"))) inline __m128i PaletteHalf(const uint8_t* half) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(half));
}

__attribute__((target("ssse3"))) inline void ShuffleTile(uint16_t* destination, uint32_t packed,
                                                         uint32_t palette) {
    const __m128i indices = TileIndices(packed);
    const SplitPalette& colours = SplitColours[palette];
    const __m128i low = _mm_shuffle_epi8(PaletteHalf(colours.low), indices);
    const __m128i high = _mm_shuffle_epi8(PaletteHalf(colours.high), indices);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), _mm_unpacklo_epi8(low, high));
}

__attribute__((target("ssse3"))) void ComposeTileLinesShuffled(uint16_t* destination, const MapTiles& tiles,
                                                               uint32_t row, int32_t lines) {
    for (; lines > 0; --lines, ++row, destination += FrameBufferPitch)
        for (int32_t n = 0, count = tiles.count; n < count; ++n)
            ShuffleTile(destination + 8 * n, tiles.rows[n][row], tiles.palettes[n]);
}

// Two tiles at a time, one in each half of the wide registers (whose byte shuffles look up
// within their own half, each in its own tile's palette).
__attribute__((target("avx2"))) inline void ComposeTileLineWide(uint16_t* destination, const MapTiles& tiles,
                                                                uint32_t row) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const int32_t count = tiles.count;
    int32_t n = 0;
    for (; n + 1 < count; n += 2, destination += 16) {
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_cvtsi32_si128(static_cast<int>(tiles.rows[n][row]))),
            _mm_cvtsi32_si128(static_cast<int>(tiles.rows[n + 1][row])), 1);
        const __m256i indices = _mm256_unpacklo_epi32(_mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble),
                                                      _mm256_and_si256(bytes, nibble));
        const SplitPalette &first = SplitColours[tiles.palettes[n]],
                           &second = SplitColours[tiles.palettes[n + 1]];
        const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(PaletteHalf(first.low)),
                                                    PaletteHalf(second.low), 1);
        const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(PaletteHalf(first.high)),
                                                     PaletteHalf(second.high), 1);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(destination),
            _mm256_unpacklo_epi8(_mm256_shuffle_epi8(low, indices), _mm256_shuffle_epi8(high, indices)));
    }
    if (n < count) ShuffleTile(destination, tiles.rows[n][row], tiles.palettes[n]);
}

__attribute__((target("avx2"))) void ComposeTileLinesWide(uint16_t* destination, const MapTiles& tiles,
                                                          uint32_t row, int32_t lines) {
    for (; lines > 0; --lines, ++row, destination += FrameBufferPitch)
        ComposeTileLineWide(destination, tiles, row);
}
#endif

using ComposeRoutine = void (*)(uint16_t*, const MapTiles&, uint32_t, int32_t);
ComposeRoutine ComposeTileLines = ComposeTileLinesPortable;
[[maybe_unused]] const bool WidestChosen = UseCompose(ComposeWay::WideShuffles);

} // namespace

uint32_t PackPlanes(uint32_t plane0, uint32_t plane1, uint32_t plane2, uint32_t plane3) {
    return PlaneSpread[plane0 & 0xFF] | PlaneSpread[plane1 & 0xFF] << 1 | PlaneSpread[plane2 & 0xFF] << 2 |
           PlaneSpread[plane3 & 0xFF] << 3;
}

namespace {
uint32_t Pair(const uint16_t* colours, uint32_t byte) {
    return colours[byte >> 4] | static_cast<uint32_t>(colours[byte & 15]) << 16;
}
} // namespace

// Only the pairs holding a changed colour are rebuilt: a colour rewritten during the display
// (raster bars) changes one colour of every background palette at a time.
void UpdatePairColours() {
    for (uint32_t written = std::exchange(DisplayPalettesWritten, 0); written; written &= written - 1) {
        const int palette = std::countr_zero(written);
        const uint16_t* colours = &DisplayColourTable[palette * 16];
        uint16_t* source = &PairSource[palette * 16];
        uint32_t changed = 0;
        for (uint32_t i = 0; i < 16; ++i)
            changed |= uint32_t{colours[i] != source[i]} << i;
        if (!changed) continue;
        std::copy(colours, colours + 16, source);
        for (int i = 0; i < 16; ++i) {
            SplitColours[palette].low[i] = static_cast<uint8_t>(colours[i]);
            SplitColours[palette].high[i] = static_cast<uint8_t>(colours[i] >> 8);
        }
        uint32_t* pairs = PairColours[palette];
        for (; changed; changed &= changed - 1) {
            const uint32_t c = static_cast<uint32_t>(std::countr_zero(changed));
            for (uint32_t n = 0; n < 16; ++n) {
                pairs[c << 4 | n] = Pair(colours, c << 4 | n);
                pairs[n << 4 | c] = Pair(colours, n << 4 | c);
            }
        }
    }
}

bool UseCompose(ComposeWay way) {
    ComposeTileLines = ComposeTileLinesPortable;
    ComposeWay got = ComposeWay::Portable;
#ifdef TESSEL_BYTE_SHUFFLE
    __builtin_cpu_init(); // it may run before the constructors that would have done it
    if (way == ComposeWay::WideShuffles && __builtin_cpu_supports("avx2")) {
        ComposeTileLines = ComposeTileLinesWide;
        got = ComposeWay::WideShuffles;
    } else if (way != ComposeWay::Portable && __builtin_cpu_supports("ssse3")) {
        ComposeTileLines = ComposeTileLinesShuffled;
        got = ComposeWay::Shuffles;
    }
#endif
    return got == way;
}

void FillDisplayLines(int32_t first, int32_t last, uint16_t colour) {
    const int32_t width = DrawnWidth();
    for (int32_t line = std::max(first, 0); line <= std::min(last, FrameBufferLines - 1); ++line) {
        uint16_t* slot = &FrameBuffer[line][FrameBufferMargin];
        std::fill(slot, slot + width, colour);
    }
}

int32_t DrawnWidth() {
    return std::clamp(int32_t{Vdc.DisplayWidth}, 0, MaxDisplayWidth);
}

void RefreshTile(int32_t tile) {
    const uint16_t* words = &Vram[(static_cast<uint32_t>(tile) * 16) & VramMask];
    for (int row = 0; row < 8; ++row) {
        const uint32_t low = words[row], high = words[8 + row];
        TileCache[tile & 2047][row] = PackPlanes(low, low >> 8, high, high >> 8);
    }
}

void DrawBackgroundLines(int32_t first, int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, FrameBufferLines - 1);
    if (last < first) return;
    if (!(Vdc.Registers[CR] & CrBackground)) {
        FillDisplayLines(first, last, DisplayColourTable[0]);
        return;
    }
    UpdatePairColours();
    const uint32_t scrollX = Vdc.Registers[BXR];
    uint32_t mapLine = static_cast<uint32_t>(Vdc.Registers[BYR] + first - Vdc.ByrReferenceLine);
    const int32_t fine = static_cast<int32_t>(scrollX & 7);
    for (int32_t line = first, lines; line <= last; line += lines, mapLine += static_cast<uint32_t>(lines)) {
        const uint32_t row = mapLine & 7;
        lines = std::min(static_cast<int32_t>(8 - row), last - line + 1);
        ComposeTileLines(&FrameBuffer[line][FrameBufferMargin - fine],
                         TilesFrom(MapEntryIndex(scrollX >> 3, mapLine)), row, lines);
    }
}

uint32_t BackgroundOpacity24(int32_t column, uint32_t mapLine) {
    const uint32_t row = mapLine & 7;
    uint32_t opacity = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t tile = Vram[MapEntryIndex(static_cast<uint32_t>(column + k), mapLine)] & 0x7FF;
        const uint32_t planes = Vram[tile * 16 + row] | Vram[tile * 16 + 8 + row];
        opacity = opacity << 8 | ((planes | planes >> 8) & 0xFF);
    }
    return opacity;
}

void BackgroundColours24(int32_t column, uint32_t mapLine, uint16_t* colours) {
    for (int k = 0; k < 3; ++k, colours += 8) {
        const uint32_t entry = Vram[MapEntryIndex(static_cast<uint32_t>(column + k), mapLine)];
        WriteTileRow(colours, CachedTile(entry & 0x7FF)[mapLine & 7], PairColours[entry >> 12]);
    }
}

} // namespace tessel
