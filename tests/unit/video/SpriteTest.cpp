#include "BackgroundTestScene.h"
#include "video/Sprites.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel::test {
namespace {

void SetSprite(int i, uint16_t y, uint16_t x, uint16_t pattern, uint16_t attributes) {
    Vdc.SpriteTable[i][0] = y;
    Vdc.SpriteTable[i][1] = x;
    Vdc.SpriteTable[i][2] = static_cast<uint16_t>(pattern << 1);
    Vdc.SpriteTable[i][3] = attributes;
}

// Every pixel of pattern p has colour index `index`.
void FillPattern(int pattern, int index) {
    for (int k = 0; k < 4; ++k)
        for (int row = 0; row < 16; ++row)
            Vram[pattern * 64 + 16 * k + row] = ((index >> k) & 1) ? 0xFFFF : 0;
}

// The sprite's colour index at display pixel (x, line), read from Vram; 0 where it has none.
int SpriteIndexAt(int i, int line, int x) {
    const uint16_t* entry = Vdc.SpriteTable[i];
    const int wide = (entry[3] >> 8) & 1, code = (entry[3] >> 12) & 3, rows = code | code >> 1;
    const int width = 16 * (wide + 1), height = 16 * (rows + 1);
    int n = line - ((entry[0] & 0x3FF) - 64), column = x - ((entry[1] & 0x3FF) - 32);
    if (n < 0 || n >= height || column < 0 || column >= width) return 0;
    if (entry[3] & 0x8000) n = height - 1 - n;
    if (entry[3] & 0x0800) column = width - 1 - column;
    const int base = ((entry[2] & 0x7FF) >> 1) & ~(2 * rows + wide);
    const int pattern = (base + 2 * (n >> 4) + (column >> 4)) & 511; // 512-1023 wrap
    int index = 0;
    for (int k = 0; k < 4; ++k)
        index |= ((Vram[pattern * 64 + 16 * k + (n & 15)] >> (15 - (column & 15))) & 1) << k;
    return index;
}

// What display pixel (x, line) shows over `background`: the lowest-numbered sprite opaque
// there decides, and one behind the background gives way to its opaque pixels.
uint16_t ExpectedPixel(int line, int x, uint16_t background) {
    for (int i = 0; i < 64; ++i) {
        const int index = SpriteIndexAt(i, line, x);
        if (!index) continue;
        const uint16_t attributes = Vdc.SpriteTable[i][3];
        const uint16_t colour = Colour(256 + 16 * (attributes & 15) + index);
        if ((attributes & 0x80) || !(Vdc.Registers[CR] & 0x80)) return colour;
        const BackgroundPixel under =
            MapPixel(Vdc.Registers[BXR] + x, Vdc.Registers[BYR] + line - Vdc.ByrReferenceLine);
        return under.index ? Colour(under.palette * 16 + under.index) : colour;
    }
    return background;
}

struct SceneCase {
    const char* name;
    uint32_t seed;
    uint16_t mwr, cr;
    uint8_t hdr;
    int32_t first, split, end; // drawn as [first, split) and [split, end)
    int spread;                // sprites lie within this many pixels of the display's corner
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteScene : public testing::TestWithParam<SceneCase> {};

// 64 sprites of every size, flip and priority over a random background, drawn in two ranges as a
// raster split would, against a pixel-by-pixel reading of the sprite table and Vram.
TEST_P(SpriteScene, EveryPixelShowsTheSpriteThatWins) {
    const SceneCase& c = GetParam();
    ClearVideo();
    FillVram(c.seed);
    SetGeometry(c.mwr, c.hdr);
    SparseWords random(c.seed * 31u + 1u);
    Vdc.Registers[CR] = c.cr;
    Vdc.Registers[BXR] = random.Raw() & 0x3FF;
    Vdc.Registers[BYR] = random.Raw() & 0x1FF;
    Vdc.ByrReferenceLine = random.Raw() % 100;
    for (int i = 0; i < 64; ++i)
        SetSprite(i, static_cast<uint16_t>(64 - 40 + random.Raw() % c.spread),
                  static_cast<uint16_t>(32 - 40 + random.Raw() % c.spread), random.Raw(), random.Raw());

    DrawBackgroundLines(c.first, c.end - 1);
    std::vector<uint16_t> background(&FrameBuffer[0][0], &FrameBuffer[0][0] + sizeof FrameBuffer / 2);
    DrawBackgroundLines(c.first, c.split - 1);
    DrawSprites(c.first, c.split);
    DrawBackgroundLines(c.split, c.end - 1);
    DrawSprites(c.split, c.end);

    const int width = std::min((c.hdr + 1) * 8, MaxDisplayWidth);
    for (int line = 0; line < FrameBufferLines; ++line) {
        const bool drawn = line >= c.first && line < c.end;
        for (int slot = 0; slot < FrameBufferPitch; ++slot) {
            const int x = slot - FrameBufferMargin;
            const uint16_t under = background[line * FrameBufferPitch + slot];
            if (drawn && (x < 0 || x >= width)) continue; // margins: see the clipping tests
            const uint16_t expected = drawn ? ExpectedPixel(line, x, under) : Untouched;
            ASSERT_EQ(FrameBuffer[line][slot], expected) << "line " << line << " x " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpriteScene,
                         testing::Values(SceneCase{"Crowded", 1, 0x00, 0xC0, 31, 0, 100, 240, 140},
                                         SceneCase{"CrowdedWide64x64", 2, 0x50, 0xC0, 43, 6, 7, 234, 160},
                                         SceneCase{"Map128x32", 3, 0x30, 0xC0, 31, 20, 120, 200, 200},
                                         SceneCase{"Spread", 4, 0x00, 0xC0, 39, 0, 128, 256, 400},
                                         SceneCase{"BackgroundOff", 5, 0x00, 0x40, 31, 0, 50, 240, 140},
                                         SceneCase{"AnyPosition", 6, 0x10, 0xC0, 31, 0, 200, 256, 1024}),
                         [](const testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

// Background: tile 1 opaque (index 1) in its left four pixels, transparent in its right four.
void HalfOpaqueBackground() {
    SetGeometry(0x00, 31);
    for (int i = 0; i < 32 * 32; ++i)
        Vram[i] = 1;
    for (int row = 0; row < 8; ++row)
        Vram[16 + row] = 0x00F0;
    for (int tile = 0; tile < 2; ++tile)
        VdcMarkWritten(tile * 16);
}

TEST(Sprites, PriorityAgainstBackgroundAndEachOther) {
    struct Case {
        const char* name;
        uint16_t cr;
        uint16_t attributes5, attributes10; // 0x80: in front
        uint16_t atOpaque, atTransparent;   // what display pixels 0 and 4 show
    };
    const uint16_t background = Colour(1), colour5 = Colour(256 + 16 * 5 + 2);
    const Case cases[] = {
        {"FrontOverBehind", 0xC0, 0x05, 0x8A, background, colour5},
        {"BothInFront", 0xC0, 0x85, 0x8A, colour5, colour5},
        {"BothBehind", 0xC0, 0x05, 0x0A, background, colour5},
        {"BehindOverFront", 0xC0, 0x85, 0x0A, colour5, colour5},
        {"BackgroundOff", 0x40, 0x05, 0x0A, colour5, colour5},
    };
    for (const Case& c : cases) {
        ClearVideo();
        HalfOpaqueBackground();
        FillPattern(20, 2);
        Vdc.Registers[CR] = c.cr;
        SetSprite(5, 64, 32, 20, c.attributes5);
        SetSprite(10, 64, 32, 20, c.attributes10);
        DrawBackgroundLines(0, 15);
        DrawSprites(0, 16);
        const uint16_t fill = (c.cr & 0x80) ? background : Colour(0);
        EXPECT_EQ(FrameBuffer[3][FrameBufferMargin], c.atOpaque == background ? fill : c.atOpaque) << c.name;
        EXPECT_EQ(FrameBuffer[3][FrameBufferMargin + 4], c.atTransparent) << c.name;
    }
}

TEST(Sprites, CellsOfLargeSprites) {
    struct Case {
        const char* name;
        uint16_t attributes;
        int columns, rows;
        int patterns[4][2]; // cell (row, column) as drawn on the screen
    };
    const Case cases[] = {
        {"16x16", 0x0000, 1, 1, {{7}}},
        {"16x32", 0x1000, 1, 2, {{5}, {7}}},
        {"16x64", 0x2000, 1, 4, {{1}, {3}, {5}, {7}}},
        {"16x64Code3", 0x3000, 1, 4, {{1}, {3}, {5}, {7}}},
        {"32x16", 0x0100, 2, 1, {{6, 7}}},
        {"32x64", 0x2100, 2, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
        {"32x64FlipX", 0x2900, 2, 4, {{1, 0}, {3, 2}, {5, 4}, {7, 6}}},
        {"32x32FlipY", 0x9100, 2, 2, {{6, 7}, {4, 5}}},
        {"16x64FlipXY", 0xA800, 1, 4, {{7}, {5}, {3}, {1}}},
    };
    for (const Case& c : cases) {
        ClearVideo();
        SetGeometry(0x00, 31);
        Vdc.Registers[CR] = 0x40;
        for (int pattern = 0; pattern < 8; ++pattern)
            FillPattern(pattern, pattern + 1);
        SetSprite(0, 64 + 10, 32 + 20, 7, 0x0080 | c.attributes);
        DrawSprites(0, 256);
        for (int line = 0; line < 80; ++line)
            for (int x = 0; x < 60; ++x) {
                const int row = (line - 10) >> 4, column = (x - 20) >> 4;
                const bool inside = line >= 10 && x >= 20 && row < c.rows && column < c.columns;
                const uint16_t expected = inside ? Colour(256 + c.patterns[row][column] + 1) : Untouched;
                ASSERT_EQ(FrameBuffer[line][FrameBufferMargin + x], expected)
                    << c.name << " line " << line << " x " << x;
            }
    }
}

// Sprites are cut only as a whole: partly off the left or right edge they run into the margins.
TEST(Sprites, ClippedOnlyWhenWhollyOffTheDisplay) {
    struct Case {
        uint16_t x;
        uint16_t attributes;
        int firstSlot; // -1: not drawn
    };
    const Case cases[] = {
        {20, 0x0000, 20},        {16, 0x0000, 16},       {15, 0x0000, -1},       {0, 0x0100, 0},
        {32 + 255, 0x0100, 287}, {32 + 256, 0x0000, -1}, {32 + 300, 0x0000, -1}, {1023, 0x0000, -1},
    };
    for (const Case& c : cases) {
        ClearVideo();
        SetGeometry(0x00, 31);
        Vdc.Registers[CR] = 0x40;
        FillPattern(0, 1);
        FillPattern(1, 1);
        SetSprite(0, 64, c.x, 0, 0x0080 | c.attributes);
        DrawSprites(0, 16);
        const int width = (c.attributes & 0x100) ? 32 : 16;
        for (int slot = 0; slot < FrameBufferPitch; ++slot) {
            const bool inside = c.firstSlot >= 0 && slot >= c.firstSlot && slot < c.firstSlot + width;
            ASSERT_EQ(FrameBuffer[5][slot], inside ? Colour(257) : Untouched)
                << "X " << c.x << " slot " << slot;
        }
        EXPECT_EQ(SpriteDirty[0], c.firstSlot >= 0 ? 0 : 255) << "X " << c.x;
    }
}

TEST(Sprites, DrawnOnlyOnTheRequestedLines) {
    struct Case {
        uint16_t y, attributes;
        int32_t first, end;
        int top, bottom; // lines drawn, bottom exclusive
    };
    const Case cases[] = {
        {64 + 230, 0x1000, 6, 234, 230, 234},   // 32 lines high, cut by the last drawn line
        {64, 0x2000, 0, 256, 0, 64},            // height code 2 draws 64 lines
        {64 - 20, 0x1000, 0, 256, 0, 12},       // starts above the display
        {64 + 10, 0x3000, 30, 40, 30, 40},      // a range inside the sprite
        {64 + 250, 0x1000, 0, 300, 250, 256},   // past the frame buffer's last line
        {64 + 100, 0x0000, 100, 101, 100, 101}, // one line drawn: the sprite's first
        {64 + 100, 0x0000, 115, 116, 115, 116}, // its last
        {64 + 100, 0x0000, 99, 100, 0, 0},      // the line above it
        {64 + 100, 0x0000, 116, 117, 0, 0},     // the line below it
    };
    for (const Case& c : cases) {
        ClearVideo();
        SetGeometry(0x00, 31);
        for (int pattern = 0; pattern < 8; ++pattern)
            FillPattern(pattern, 3);
        SetSprite(0, c.y, 32, 0, 0x0080 | c.attributes);
        DrawSprites(c.first, c.end);
        for (int line = 0; line < FrameBufferLines; ++line)
            ASSERT_EQ(FrameBuffer[line][FrameBufferMargin],
                      line >= c.top && line < c.bottom ? Colour(259) : Untouched)
                << "Y " << c.y << " line " << line;
    }
}

TEST(Sprites, PatternsAreRebuiltWhenMarked) {
    ClearVideo();
    SetGeometry(0x00, 31);
    FillPattern(9, 1);
    SetSprite(0, 64, 32, 9, 0x0080);
    DrawSprites(0, 16);
    EXPECT_EQ(FrameBuffer[0][FrameBufferMargin], Colour(257));

    FillPattern(9, 2); // not marked: the cached pixels are drawn
    DrawSprites(0, 16);
    EXPECT_EQ(FrameBuffer[0][FrameBufferMargin], Colour(257));

    SpriteDirty[9] = 255; // as a data port write marks it
    DrawSprites(0, 16);
    EXPECT_EQ(FrameBuffer[0][FrameBufferMargin], Colour(258));
    EXPECT_EQ(SpriteDirty[9], 0);

    // A sprite that touches the range's first line only by its end is still refreshed; one
    // that ends above it is not.
    SetSprite(1, 64 + 4, 100, 30, 0x0080);
    SetSprite(2, 64 + 3, 100, 40, 0x0080);
    DrawSprites(20, 30);
    EXPECT_EQ(SpriteDirty[30], 0);
    EXPECT_EQ(SpriteDirty[40], 255);
}

TEST(Sprites, PatternNumbersPast511WrapInsideVram) {
    ClearVideo();
    SetGeometry(0x00, 31);
    FillVram(11);
    std::vector<uint16_t> frames[2];
    for (int run = 0; run < 2; ++run) {
        for (auto& line : FrameBuffer)
            for (auto& slot : line)
                slot = Untouched;
        std::memset(SpriteDirty, 255, sizeof SpriteDirty);
        SetSprite(0, 64, 32, run ? 1023 : 511, 0x3180); // 32x64 in front: patterns 504-511
        DrawSprites(0, 64);
        frames[run].assign(&FrameBuffer[0][0], &FrameBuffer[64][0]);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_NE(frames[0], std::vector<uint16_t>(frames[0].size(), Untouched));
}

TEST(Sprites, SpriteZeroCollisionUsesRawBoxes) {
    struct Case {
        const char* name;
        uint16_t zero[4], other[4]; // Y, X, pattern, attributes
        int otherIndex;
        bool collides;
    };
    const Case cases[] = {
        {"Overlapping", {100, 100, 0, 0}, {110, 110, 0, 0}, 1, true},
        {"TouchingRight", {100, 100, 0, 0}, {100, 116, 0, 0}, 1, false},
        {"TouchingBelow", {100, 100, 0, 0}, {116, 100, 0, 0}, 1, false},
        {"TouchingLeft", {100, 100, 0, 0}, {100, 84, 0, 0}, 1, false},
        {"TouchingAbove", {100, 100, 0, 0}, {84, 100, 0, 0}, 1, false},
        {"WideReaches", {100, 100, 0, 0x0100}, {100, 131, 0, 0}, 1, true},
        {"OtherWideReachesBack", {100, 131, 0, 0}, {100, 100, 0, 0x0100}, 1, true},
        {"HeightCode2Is48High", {100, 100, 0, 0x2000}, {150, 100, 0, 0}, 1, false},
        {"HeightCode2Reaches147", {100, 100, 0, 0x2000}, {147, 100, 0, 0}, 1, true},
        {"HeightCode3Is64High", {100, 100, 0, 0x3000}, {163, 100, 0, 0}, 1, true},
        {"LastEntryCounts", {100, 100, 0, 0}, {105, 95, 0, 0}, 63, true},
        {"UnmaskedWords", {0x8000, 100, 0, 0}, {100, 100, 0, 0}, 1, false},
        {"Apart", {0, 0, 0, 0}, {500, 500, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        ClearVideo();
        for (int i = 1; i < 64; ++i)
            Vdc.SpriteTable[i][0] = 0xF000; // far from every box here
        std::memcpy(Vdc.SpriteTable[0], c.zero, sizeof c.zero);
        std::memcpy(Vdc.SpriteTable[c.otherIndex], c.other, sizeof c.other);
        EXPECT_EQ(SpriteZeroCollides(), c.collides) << c.name;
    }
}

// Whatever a loaded state holds (geometry, widths, scroll, sprite table), both layers write
// only the requested lines of FrameBuffer and read only inside their arrays.
TEST(Renderers, AnyStateDrawsOnlyTheRequestedLines) {
    SparseWords random(99);
    for (int round = 0; round < 200; ++round) {
        ClearVideo();
        FillVram(round);
        auto* bytes = reinterpret_cast<uint8_t*>(&Vdc);
        for (size_t i = 0; i < sizeof Vdc; ++i)
            bytes[i] = static_cast<uint8_t>(random.Raw());
        const int32_t first = static_cast<int32_t>(random.Raw() % 900) - 300;
        const int32_t last = static_cast<int32_t>(random.Raw() % 900) - 300;
        DrawBackgroundLines(first, last);
        DrawSprites(first, last + 1);
        for (int line = 0; line < FrameBufferLines; ++line) {
            if (line >= first && line <= last) continue;
            for (int slot = 0; slot < FrameBufferPitch; ++slot)
                ASSERT_EQ(FrameBuffer[line][slot], Untouched) << "round " << round << " line " << line;
        }
    }
}

} // namespace
} // namespace tessel::test
