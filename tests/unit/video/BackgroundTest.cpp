#include "BackgroundTestScene.h"

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

TEST(Background, PacksPlanesInNibbleOrder) {
    struct Case {
        uint32_t planes[4];
        uint32_t packed;
    };
    const Case cases[] = {
        {{0x80, 0, 0, 0}, 0x00000010},          // pixel 0, plane 0: nibble 1
        {{0x01, 0, 0, 0}, 0x01000000},          // pixel 7: nibble 6
        {{0, 0, 0, 0x08}, 0x00000008},          // pixel 4, plane 3: nibble 0, bit 3
        {{0x40, 0x40, 0, 0x40}, 0x0000B000},    // pixel 1, index 11: nibble 3
        {{0x10, 0, 0x10, 0}, 0x50000000},       // pixel 3, index 5: nibble 7
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF}, // every pixel index 15
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackPlanes(c.planes[0], c.planes[1], c.planes[2], c.planes[3]), c.packed)
            << std::hex << c.packed;
}

TEST(Background, RefreshedTileRowsGiveEveryPixelsIndex) {
    ClearVideo();
    FillVram(7);
    for (int tile : {0, 1, 999, 2047}) {
        RefreshTile(tile);
        for (int row = 0; row < 8; ++row)
            for (int q = 0; q < 8; ++q)
                ASSERT_EQ(static_cast<int>(PixelIndex(TileCache[tile][row], q)), TileIndex(tile, row, q))
                    << "tile " << tile << " row " << row << " pixel " << q;
    }
}

struct ScrollCase {
    const char* name;
    uint16_t mwr;
    uint8_t hdr;
    uint16_t bxr, byr;
    int32_t reference, first, last;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundScroll : public testing::TestWithParam<ScrollCase> {
  protected:
    static void DrawScrolledMap(const ScrollCase& c);
};

void BackgroundScroll::DrawScrolledMap(const ScrollCase& c) {
    ClearVideo();
    FillVram(c.bxr * 977u + c.byr);
    SetGeometry(c.mwr, c.hdr);
    Vdc.Registers[CR] = 0x80;
    Vdc.Registers[BXR] = c.bxr;
    Vdc.Registers[BYR] = c.byr;
    Vdc.ByrReferenceLine = c.reference;
    DrawBackgroundLines(c.first, c.last);

    const int fine = c.bxr & 7;
    const int tiles = std::min(c.hdr + 2, MaxTilesPerLine);
    const int start = FrameBufferMargin - fine, stop = start + 8 * tiles;
    for (int line = 0; line < FrameBufferLines; ++line) {
        const bool drawn = line >= c.first && line <= c.last;
        for (int slot = 0; slot < FrameBufferPitch; ++slot) {
            const int x = slot - FrameBufferMargin;
            const uint16_t expected = drawn && slot >= start && slot < stop
                                          ? MapColour(c.bxr + x, c.byr + line - c.reference)
                                          : Untouched;
            ASSERT_EQ(FrameBuffer[line][slot], expected) << "line " << line << " slot " << slot;
        }
    }
}

constexpr ComposeWay ComposeWays[] = {ComposeWay::Portable, ComposeWay::Shuffles, ComposeWay::WideShuffles};

// Every slot of the drawn lines holds the map pixel at (BXR + x, BYR + d - reference line),
// from the first tile's first pixel in the left margin to the last tile's last pixel; no
// other slot is written. Every way of composing a line the processor has is checked.
TEST_P(BackgroundScroll, LinesShowTheScrolledMap) {
    for (ComposeWay way : ComposeWays) {
        if (!UseCompose(way)) continue; // not on this processor
        SCOPED_TRACE(static_cast<int>(way));
        DrawScrolledMap(GetParam());
    }
    UseCompose(ComposeWay::WideShuffles);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, BackgroundScroll,
    testing::Values(ScrollCase{"Map32x32Unscrolled", 0x00, 31, 0, 0, 0, 0, 255},
                    ScrollCase{"FineScroll3", 0x00, 31, 3, 0, 0, 0, 20},
                    ScrollCase{"EvenTileCount", 0x00, 40, 3, 9, 0, 0, 12},
                    ScrollCase{"TwoTiles", 0x00, 0, 5, 0, 0, 0, 3},
                    ScrollCase{"Column31WrapsToColumn0", 0x00, 31, 250, 0, 0, 0, 20},
                    ScrollCase{"LastRowThenFirst", 0x00, 31, 0, 0x1FF, 0, 0, 1},
                    ScrollCase{"Map64x64Wide352", 0x50, 43, 517, 300, 40, 50, 100},
                    ScrollCase{"Map128x32ReferenceBelowLine", 0x30, 31, 1023, 5, 120, 20, 30},
                    ScrollCase{"Map64x32Fine7", 0x10, 31, 7, 17, 0, 100, 120},
                    ScrollCase{"WidthBeyondSurfaceIsCut", 0x00, 255, 5, 0, 0, 10, 12},
                    ScrollCase{"RangeBeyondFrameBufferIsCut", 0x00, 31, 1, 2, 0, 250, 300},
                    ScrollCase{"EmptyRange", 0x00, 31, 0, 0, 0, 40, 39}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

// As the reference shows a background turned off during a frame: colour 0, not the border's
// entry $100 (that only a frame started with neither layer on shows).
TEST(Background, OffFillsTheDisplayWithColourZeroOnly) {
    for (uint8_t hdr : {31, 255}) {
        ClearVideo();
        FillVram(3);
        SetGeometry(0x00, hdr);
        Vdc.Registers[BXR] = 5;
        DrawBackgroundLines(10, 11);
        const int width = std::min((hdr + 1) * 8, MaxDisplayWidth);
        for (int line = 9; line <= 12; ++line)
            for (int slot = 0; slot < FrameBufferPitch; ++slot) {
                const bool filled =
                    line >= 10 && line <= 11 && slot >= FrameBufferMargin && slot < FrameBufferMargin + width;
                ASSERT_EQ(FrameBuffer[line][slot], filled ? Colour(0) : Untouched)
                    << "hdr " << int(hdr) << " line " << line << " slot " << slot;
            }
    }
}

// A tile is decoded when drawn while its flag is set, and then not again until the flag is set.
TEST(Background, TileIsRebuiltOncePerChange) {
    ClearVideo();
    SetGeometry(0x00, 31);
    Vdc.Registers[CR] = 0x80;
    Vram[0] = 0x3000 | 5;  // tile 5, palette 3
    Vram[5 * 16] = 0x0080; // pixel 0 of row 0: index 1
    DrawBackgroundLines(0, 0);
    EXPECT_EQ(FrameBuffer[0][FrameBufferMargin], Colour(3 * 16 + 1));
    EXPECT_EQ(TileDirty[5], 0);

    Vram[5 * 16] = 0x8000; // a write that did not mark the tile: the cached pixels stay
    DrawBackgroundLines(0, 0);
    EXPECT_EQ(FrameBuffer[0][FrameBufferMargin], Colour(3 * 16 + 1));

    VdcMarkWritten(5 * 16); // as a data port write marks it
    DrawBackgroundLines(0, 0);
    EXPECT_EQ(FrameBuffer[0][FrameBufferMargin], Colour(3 * 16 + 2));
    EXPECT_EQ(TileDirty[5], 0);
}

// A 256-dot background, on, whose first map row is tile `tile` in palette `palette` throughout.
void ShowOneTileRow(uint16_t tile, uint16_t palette) {
    ClearVideo();
    SetGeometry(0x00, 31);
    Vdc.Registers[CR] = 0x80;
    for (int i = 0; i < 32; ++i)
        Vram[i] = static_cast<uint16_t>(palette << 12 | tile);
}

// Lines drawn one at a time from one map row share the tiles fetched for the first until VRAM
// changes: a map entry and a tile row written between them show from the next line drawn.
TEST(Background, LinesOfOneMapRowSeeVramWrittenBetweenThem) {
    ShowOneTileRow(5, 3);
    for (int row = 0; row < 8; ++row)
        Vram[5 * 16 + row] = 0x00FF; // index 1 everywhere
    DrawBackgroundLines(0, 0);
    Vram[2] = 0x3000 | 6; // column 2: tile 6, index 0 everywhere
    VdcMarkWritten(2);
    DrawBackgroundLines(1, 1);
    Vram[5 * 16 + 2] = 0; // row 2 of tile 5: index 0
    VdcMarkWritten(5 * 16 + 2);
    DrawBackgroundLines(2, 2);
    for (int x = 0; x < 256; ++x) {
        const bool column2 = x / 8 == 2;
        ASSERT_EQ(FrameBuffer[0][FrameBufferMargin + x], Colour(3 * 16 + 1)) << x;
        ASSERT_EQ(FrameBuffer[1][FrameBufferMargin + x], Colour(3 * 16 + (column2 ? 0 : 1))) << x;
        ASSERT_EQ(FrameBuffer[2][FrameBufferMargin + x], Colour(3 * 16)) << x;
    }
}

// Lines drawn one at a time along one map row, each at its own horizontal scroll (a raster
// effect): the tiles kept from the line before move with the scroll, and each line shows the map
// as a line drawn alone would, on maps narrower and wider than a line's tiles.
TEST(Background, LinesOfOneMapRowFollowTheirOwnScroll) {
    struct Case {
        uint16_t mwr;
        uint8_t hdr;
        uint16_t bxr[8]; // lines 0-7, one map row
    };
    const Case cases[] = {
        {0x00, 31, {0, 8, 16, 12, 5, 255, 3, 250}},  // 32 columns, 33 tiles: every move wraps
        {0x10, 31, {0, 9, 40, 270, 500, 7, 511, 3}}, // 64 columns: a step, a jump past the tiles, wraps
        {0x30, 43, {1000, 1016, 992, 1023, 0, 8, 600, 601}}, // 128 columns, 45 tiles
    };
    for (const Case& c : cases) {
        ClearVideo();
        FillVram(c.mwr + c.hdr);
        SetGeometry(c.mwr, c.hdr);
        Vdc.Registers[CR] = 0x80;
        for (int line = 0; line < 8; ++line) {
            Vdc.Registers[BXR] = c.bxr[line];
            DrawBackgroundLines(line, line);
        }
        const int width = (c.hdr + 1) * 8;
        for (int line = 0; line < 8; ++line)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(FrameBuffer[line][FrameBufferMargin + x], MapColour(c.bxr[line] + x, line))
                    << "mwr " << c.mwr << " line " << line << " x " << x;
    }
}

// A palette changed between two drawn ranges shows in the second one, in every pixel position.
TEST(Background, ColourChangesShowAtTheNextDraw) {
    ShowOneTileRow(6, 7);
    for (int row = 0; row < 8; ++row)
        Vram[6 * 16 + 8 + row] = 0x00FF; // index 4 everywhere
    DrawBackgroundLines(0, 0);
    DisplayColourTable[7 * 16 + 4] = 0x1234;
    DisplayPalettesWritten |= 1u << 7; // as the colour encoder marks it
    DrawBackgroundLines(1, 1);
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(FrameBuffer[0][FrameBufferMargin + x], Colour(7 * 16 + 4)) << x;
        ASSERT_EQ(FrameBuffer[1][FrameBufferMargin + x], 0x1234) << x;
    }
}

// One colour of a palette changed: the pixels of that colour change, those of the colour packed
// beside them (pixel k + 4 of pixel k) keep theirs, with every way of composing a line.
TEST(Background, OneChangedColourChangesOnlyItsPixels) {
    for (int run = 0; run < 6; ++run) {
        const bool fourFirst = run & 1;
        if (!UseCompose(ComposeWays[run / 2])) continue;
        ShowOneTileRow(6, 7);
        // Colour 4 (plane 2) on pixels 0-3 and colour 9 (planes 0 and 3) on pixels 4-7, or the
        // other way round.
        const uint16_t fourBits = fourFirst ? 0xF0 : 0x0F, nineBits = fourBits ^ 0xFF;
        for (int row = 0; row < 8; ++row) {
            Vram[6 * 16 + row] = nineBits;
            Vram[6 * 16 + 8 + row] = static_cast<uint16_t>(fourBits | nineBits << 8);
        }
        DrawBackgroundLines(0, 0);
        DisplayColourTable[7 * 16 + 4] = 0x1234;
        DisplayPalettesWritten |= 1u << 7;
        DrawBackgroundLines(1, 1);
        const uint16_t nine = Colour(7 * 16 + 9);
        for (int x = 0; x < 256; ++x) {
            const bool four = ((x & 7) < 4) == fourFirst;
            ASSERT_EQ(FrameBuffer[0][FrameBufferMargin + x], four ? Colour(7 * 16 + 4) : nine)
                << run << " " << x;
            ASSERT_EQ(FrameBuffer[1][FrameBufferMargin + x], four ? 0x1234 : nine) << run << " " << x;
        }
    }
    UseCompose(ComposeWay::WideShuffles);
}

} // namespace
} // namespace tessel::test
