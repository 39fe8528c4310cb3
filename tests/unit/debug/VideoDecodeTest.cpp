// The viewers' decoding of the sprite table, sprite pictures, the map and colours, on VRAM and
// sprite entries set up by hand.
#include "debug/VideoDecode.h"
#include "debug/Snapshot.h"
#include "emulation/Machine.h"
#include "io/IO.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace tessel::test {
namespace {

class VideoDecodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MachineInstall();
        std::memset(Vram, 0, sizeof Vram);
        for (int n = 0; n < 512; ++n)
            PaletteSetEntry(n, static_cast<uint16_t>(n)); // entry n holds colour n
    }
    void TearDown() override { IoShutdown(); }
    // The machine as the viewers see it.
    const TMachineSnapshot& Snapshot() {
        SnapshotTake(*snapshot_, 0);
        return *snapshot_;
    }
    std::unique_ptr<TMachineSnapshot> snapshot_ = std::make_unique<TMachineSnapshot>();
};

TEST_F(VideoDecodeTest, SpriteEntriesAreDecodedAsTheRendererReadsThem) {
    const struct {
        uint16_t words[4];
        TSpriteInfo expected;
    } cases[] = {
        // y, x: minus 64 and 32; 16x16 in front, palette 5.
        {{64 + 10, 32 + 20, 3 << 1, 0x0085}, {20, 10, 16, 16, 3, 5, true, false, false}},
        // 32 wide clears bit 0 of the pattern; flipped across; behind.
        {{0, 0, 7 << 1, 0x0900}, {-32, -64, 32, 16, 6, 0, false, true, false}},
        // 16x64 with pattern 7 uses patterns 1, 3, 5, 7: base 1; flipped down.
        {{64, 32, 7 << 1, 0xA000}, {0, 0, 16, 64, 1, 0, false, false, true}},
        // 32x64 with pattern 7: base 0; height code 3 draws 64 lines too.
        {{64, 32, 7 << 1, 0x3100}, {0, 0, 32, 64, 0, 0, false, false, false}},
        // 16x32: bit 1 cleared; only bits 0-9 of the positions count.
        {{0xFC00 | 100, 0xFC00 | 40, 6 << 1, 0x100F}, {8, 36, 16, 32, 4, 15, false, false, false}},
    };
    for (const auto& c : cases) {
        std::memcpy(Vdc.SpriteTable[9], c.words, sizeof c.words);
        TSpriteInfo s = SpriteInfo(Snapshot(), 9);
        const TSpriteInfo& e = c.expected;
        SCOPED_TRACE(testing::Message() << std::hex << c.words[2] << " " << c.words[3]);
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(s.width, e.width);
        EXPECT_EQ(s.height, e.height);
        EXPECT_EQ(s.pattern, e.pattern);
        EXPECT_EQ(s.palette, e.palette);
        EXPECT_EQ(s.front, e.front);
        EXPECT_EQ(s.flipX, e.flipX);
        EXPECT_EQ(s.flipY, e.flipY);
    }
}

TEST_F(VideoDecodeTest, SpritePicturesPutEachCellAndFlipTheWholeSprite) {
    // Patterns 0-3 of a 32x32 sprite: one pixel of colour index n + 1 at each cell's top left.
    for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 4; ++k)
            if ((n + 1) >> k & 1) Vram[n * 64 + 16 * k] = 0x8000;
    TSpriteInfo sprite;
    sprite.width = sprite.height = 32;
    sprite.palette = 2;
    auto colourOf = [](int index) { return ColourRgb(static_cast<uint16_t>(256 + 2 * 16 + index)); };
    const struct {
        bool flipX, flipY;
        int pixel[4]; // where the marker of cells 0-3 lands, as y * 32 + x
    } cases[] = {
        {false, false, {0, 16, 16 * 32, 16 * 32 + 16}},
        {true, false, {31, 15, 16 * 32 + 31, 16 * 32 + 15}},
        {false, true, {31 * 32, 31 * 32 + 16, 15 * 32, 15 * 32 + 16}},
    };
    for (const auto& c : cases) {
        sprite.flipX = c.flipX;
        sprite.flipY = c.flipY;
        std::vector<uint32_t> pixels = SpritePixels(Snapshot(), sprite);
        ASSERT_EQ(pixels.size(), 32u * 32u);
        for (int cell = 0; cell < 4; ++cell)
            EXPECT_EQ(pixels[static_cast<size_t>(c.pixel[cell])], colourOf(cell + 1)) << cell;
        // Everything else is transparent: the backdrop, entry 0.
        int marked = 0;
        for (uint32_t p : pixels)
            marked += p != PaletteRgb(*snapshot_, 0);
        EXPECT_EQ(marked, 4);
    }
}

TEST_F(VideoDecodeTest, MapShowsEachEntrysTileInItsPaletteAndTheWindowFollowsTheScroll) {
    // Tile 5: every pixel colour 3 (planes 0 and 1). Map entry (row 1, column 2): tile 5, palette 7.
    for (int row = 0; row < 8; ++row)
        Vram[5 * 16 + row] = 0xFFFF;
    int columns = MapColumns(Snapshot());
    ASSERT_GT(columns, 2);
    Vram[1 * columns + 2] = static_cast<uint16_t>(7 << 12 | 5);
    const TMachineSnapshot& m = Snapshot();
    std::vector<uint32_t> map = MapPixels(m);
    ASSERT_EQ(map.size(), static_cast<size_t>(columns * 8 * MapRows(m) * 8));
    auto at = [&](int x, int y) { return map[static_cast<size_t>(y * columns * 8 + x)]; };
    EXPECT_EQ(at(2 * 8, 1 * 8), PaletteRgb(m, 7 * 16 + 3));
    EXPECT_EQ(at(2 * 8 + 7, 1 * 8 + 7), PaletteRgb(m, 7 * 16 + 3));
    EXPECT_EQ(at(2 * 8 - 1, 1 * 8), PaletteRgb(m, 0)); // tile 0 is all colour 0
    Vdc.Registers[BXR] = 0x1234;
    Vdc.Registers[BYR] = 0x0156;
    TWindow window = VisibleWindow(Snapshot());
    EXPECT_EQ(window.left, 0x234);
    EXPECT_EQ(window.top, 0x156);
}

TEST_F(VideoDecodeTest, ColoursSpreadEachThreeBitLevelOverTheWholeRange) {
    EXPECT_EQ(ColourRgb(0x000), 0xFF000000u);
    EXPECT_EQ(ColourRgb(0x1FF), 0xFFFFFFFFu);
    EXPECT_EQ(ColourRgb(0x007), 0xFF0000FFu); // blue
    EXPECT_EQ(ColourRgb(0x038), 0xFFFF0000u); // red
    EXPECT_EQ(ColourRgb(0x1C0), 0xFF00FF00u); // green
    EXPECT_EQ(ColourRgb(0x0C0), 0xFF006D00u); // green level 3: 3 * 255 / 7
    EXPECT_EQ(PaletteRgb(Snapshot(), 0x1C0), ColourRgb(0x1C0));
}

} // namespace
} // namespace tessel::test
