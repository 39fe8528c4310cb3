// Test programs whose pictures follow a rule, checked pixel by pixel on the whole machine.
#include "support/Machine.h"

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

constexpr uint16_t Blue = 0x001C, Yellow = 0xE700, DarkGrey = 0x2104;

// HSR $0202, HDR $031F, VPR $0F02, VDW 239 at 5.37 MHz: 256 dots from the left edge, display
// line 0 on picture line 3 (so its last three lines lie below the picture).
constexpr TestMachine::DisplayWindow Usual256x240{256, 0, 3, 256, 240};

// Every video controller access through $0200-$0203: eight-line bands of blue and yellow.
TEST(ProgramPicture, MirroredVideoPortsDrawTheBands) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_mirror"));
    ASSERT_GT(machine.RunFrames(5), 0);
    EXPECT_TRUE(machine.PictureFollows(
        Usual256x240, [](int, int d) { return (d >> 3) & 1 ? Yellow : Blue; }, DarkGrey));
}

constexpr uint16_t Red = 0xE000, Green = 0x0700, White = 0xE71C, Grey = 0x4208;

// The map of the raster programs at map pixel (mx, my): a chequer of 8-pixel squares over
// 32 x 32 tiles, the first map column red and green.
uint16_t Chequer(int mx, int my) {
    const int column = (mx & 255) >> 3, row = (my & 255) >> 3;
    const bool odd = (row + column) & 1;
    if (column == 0) return odd ? Green : Red;
    return odd ? Grey : White;
}

// Scrolled by 20 pixels from line 120 on by a raster interrupt whose handler writes BXR within
// the line's first 72 cycles, before the line's scroll latch.
uint16_t RasterPicture(int x, int d) {
    return Chequer(x + (d >= 120 ? 20 : 0), d);
}

// Scrolled by (20, 4) above the status bar; the handler of match line 160 writes BXR 0 and
// BYR 100 after the latch, so the bar starts at line 161 with map row 101.
uint16_t StatusBarPicture(int x, int d) {
    return d <= 160 ? Chequer(x + 20, d + 4) : Chequer(x, 101 + d - 161);
}

TEST(ProgramPicture, RasterSplitScrollsTheLowerPartFromTheSplitLine) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_raster"));
    ASSERT_GT(machine.RunFrames(10), 0);
    EXPECT_TRUE(machine.PictureFollows(Usual256x240, RasterPicture, DarkGrey));
    EXPECT_EQ(machine.FrameHash(), "1896b42cff1b6ea3");
    TempDir dir;
    ASSERT_TRUE(machine.Screenshot(dir.Path("shot.png")));
    EXPECT_EQ(ReadFile(dir.Path("shot.png")), ReadFile(SourcePath("tests/reference/video_raster.png")));
}

TEST(ProgramPicture, ALateScrollWriteInARasterInterruptShowsFromTheNextLine) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_split"));
    ASSERT_GT(machine.RunFrames(10), 0);
    EXPECT_TRUE(machine.PictureFollows(Usual256x240, StatusBarPicture, DarkGrey));
}

// The colour encoder's control register rewritten every frame after the colours were loaded:
// the chequer keeps its colours, as on the reference.
TEST(ProgramPicture, ControlWritesLeaveTheColours) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("palette_control"));
    ASSERT_GT(machine.RunFrames(10), 0);
    EXPECT_TRUE(machine.PictureFollows(Usual256x240, Chequer, DarkGrey));
}

// At 10.74 MHz the picture is 512 dots wide and the 64-tile window fills it: a chequer of
// colours 1 and 2 whose palette changes every eight tiles.
TEST(ProgramPicture, TheWidePictureShowsAll512Dots) {
    constexpr uint16_t Magenta = 0xE01C, Cyan = 0x071C;
    constexpr uint16_t colours[4][2] = {{White, Red}, {Green, Blue}, {Yellow, Magenta}, {Cyan, Grey}};
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_wide"));
    ASSERT_GT(machine.RunFrames(5), 0);
    auto rule = [&](int x, int d) { return colours[(x >> 6) & 3][((x >> 3) + (d >> 3)) & 1]; };
    EXPECT_TRUE(machine.PictureFollows({512, 0, 3, 512, 240}, rule, DarkGrey));
}

// A 9-bit colour (GGGRRRBBB) as the display shows it (RGB 5-6-5, each component in the top
// three bits of its field).
constexpr uint16_t Displayed(uint16_t colour) {
    return static_cast<uint16_t>(((colour >> 3) & 7) << 13 | ((colour >> 6) & 7) << 8 | (colour & 7) << 2);
}

// video_scroll's map at map pixel (mx, my), decoded from its tiles as the console lays out a
// tile: word r holds planes 0 (low byte) and 1 of row r, word 8 + r planes 2 and 3, bit 7 the
// leftmost pixel.
uint16_t ScrollMap(int mx, int my) {
    static constexpr uint16_t tiles[3][16] = {
        {0x80FF, 0x4081, 0x2081, 0x1081, 0x0881, 0x0481, 0x0281, 0x01FF},
        {0, 0, 0, 0, 0, 0, 0, 0, 0x00CC, 0x00CC, 0x0033, 0x0033, 0x00CC, 0x00CC, 0x0033, 0x0033},
        {0xFFFF, 0xFF81, 0xFF81, 0xFF81, 0xFF81, 0xFF81, 0xFF81, 0xFFFF}};
    static constexpr uint16_t palettes[5][5] = {{0, 0x1FF, 0x038, 0x0C0, 0x007},
                                                {0, 0x1FF, 0x1C0, 0x0C7, 0x03F},
                                                {0, 0x1FF, 0x007, 0x1F8, 0x1C7},
                                                {0, 0x1FF, 0x1F8, 0x03F, 0x0D8},
                                                {0, 0x1FF, 0x0FF, 0x1C0, 0x03F}};
    const int column = (mx & 511) >> 3, row = (my & 255) >> 3, x = mx & 7, y = my & 7;
    const bool cross = row == 0 || column == 0;
    const int tile = cross ? 2 : column & 1, palette = cross ? 4 : (column / 8) & 3;
    const uint16_t low = tiles[tile][y], high = tiles[tile][8 + y];
    const int bit = 7 - x;
    const int index = ((low >> bit) & 1) | ((low >> (8 + bit)) & 1) << 1 | ((high >> bit) & 1) << 2 |
                      ((high >> (8 + bit)) & 1) << 3;
    return Displayed(index < 5 ? palettes[palette][index] : 0);
}

// BXR 412 and BYR 209 over the 64 x 32 map: the map wraps at display pixel 100 and line 47.
TEST(ProgramPicture, TheScrolledMapWrapsWhereTheScrollPutsIt) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_scroll"));
    ASSERT_GT(machine.RunFrames(5), 0);
    EXPECT_TRUE(machine.PictureFollows(
        Usual256x240, [](int x, int d) { return ScrollMap(x + 412, d + 209); }, DarkGrey));
}

// video_sprites: its background, and its sprites decoded from their patterns and attributes as
// the console draws them.
namespace sprites {

constexpr uint16_t BackgroundPalettes[4][5] = {{0, 0x1B6, 0x038, 0x0C0, 0x007},
                                               {0, 0x1B6, 0x1C0, 0x0C7, 0x03F},
                                               {0, 0x1B6, 0x007, 0x1F8, 0x1C7},
                                               {0, 0x1B6, 0x1F8, 0x03F, 0x0D8}};
constexpr uint16_t SpritePalettes[4][16] = {
    {0, 0x1FF, 0, 0, 0, 0x03F, 0, 0x038, 0, 0x1C7, 0, 0x0C0, 0, 0x1F8, 0, 0},
    {0, 0x038, 0, 0x1FF, 0, 0x1C0, 0, 0, 0, 0x03F, 0, 0x1FF, 0, 0x007, 0, 0},
    {0, 0x1F8, 0, 0x007, 0, 0x1C7, 0, 0x1FF, 0, 0x038, 0, 0, 0, 0x0C0, 0, 0x1FF},
    {0, 0x0FF, 0, 0x1FF, 0, 0x1C0, 0, 0, 0, 0x1F8, 0, 0, 0, 0x03F, 0, 0x1FF}};

// Colour index of the background at map pixel (mx, my); its palette in `palette`.
int BackgroundIndex(int mx, int my, int& palette) {
    static constexpr uint16_t tiles[2][16] = {
        {0x80FF, 0x4081, 0x2081, 0x1081, 0x0881, 0x0481, 0x0281, 0x01FF},
        {0, 0, 0, 0, 0, 0, 0, 0, 0x00CC, 0x00CC, 0x0033, 0x0033, 0x00CC, 0x00CC, 0x0033, 0x0033}};
    const int column = (mx & 255) >> 3, row = (my & 255) >> 3, bit = 7 - (mx & 7), y = my & 7;
    const uint16_t* tile = tiles[(row + column) & 1];
    palette = (row / 4) & 3;
    return ((tile[y] >> bit) & 1) | ((tile[y] >> (8 + bit)) & 1) << 1 | ((tile[8 + y] >> bit) & 1) << 2 |
           ((tile[8 + y] >> (8 + bit)) & 1) << 3;
}

// Pattern 256 + n, pixel (x, y): plane 0 a rounded square, plane 1 its top six rows' left six
// pixels (and rows 10-11 for n >= 4), planes 2 and 3 the square again for n AND 1 and n AND 2.
int PatternIndex(int n, int x, int y) {
    const uint16_t shape = y == 0 || y == 15 ? 0x3FFC : y == 1 || y == 14 ? 0x7FFE : 0xFFFF;
    const uint16_t marker = (y < 6 ? 0xFC00 : 0) | ((n & 4) && (y == 10 || y == 11) ? 0xFFFF : 0);
    const uint16_t planes[4] = {shape, static_cast<uint16_t>(shape & marker),
                                static_cast<uint16_t>(n & 1 ? shape : 0),
                                static_cast<uint16_t>(n & 2 ? shape : 0)};
    int index = 0;
    for (int k = 0; k < 4; ++k)
        index |= ((planes[k] >> (15 - x)) & 1) << k;
    return index;
}

struct Sprite {
    int top, left, pattern;
    uint16_t attributes;
};
constexpr Sprite Table[] = {{24, 16, 256, 0x0080},   {24, 40, 257, 0x0881},   {24, 64, 258, 0x8082},
                            {24, 96, 256, 0x1183},   {24, 144, 256, 0x1100},  {24, 192, 256, 0x2081},
                            {24, 216, 256, 0x3102},  {140, 16, 256, 0x0183},  {140, 64, 256, 0xB980},
                            {140, 120, 256, 0x1181}, {156, 136, 256, 0x1182}, {140, 184, 256, 0x1003},
                            {150, 200, 256, 0x1100}, {160, 210, 256, 0x1181}};

uint16_t Picture(int x, int d) {
    int palette = 0;
    const int background = BackgroundIndex(x + (d >= 120 ? 12 : 0), d, palette);
    const uint16_t under = background ? BackgroundPalettes[palette][background] : 0;
    // The lowest-numbered sprite opaque here is the one shown, in front of the background or
    // behind its opaque pixels.
    for (const Sprite& sprite : Table) {
        const uint16_t a = sprite.attributes;
        const int width = a & 0x0100 ? 32 : 16, height = 16 << std::min((a >> 12) & 3, 2);
        int sx = x - sprite.left, sy = d - sprite.top;
        if (sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
        if (a & 0x0800) sx = width - 1 - sx;
        if (a & 0x8000) sy = height - 1 - sy;
        const int base = (sprite.pattern & ~(width == 32 ? 1 : 0) &
                          ~(height == 32   ? 2
                            : height == 64 ? 6
                                           : 0)) -
                         256;
        const int index = PatternIndex(base + (sx >> 4) + 2 * (sy >> 4), sx & 15, sy & 15);
        if (!index) continue;
        if (!(a & 0x0080) && background) return Displayed(under);
        return Displayed(SpritePalettes[a & 15][index]);
    }
    return Displayed(under);
}

} // namespace sprites

TEST(ProgramPicture, SpritesOfEverySizeFlipAndPriority) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_sprites"));
    ASSERT_GT(machine.RunFrames(5), 0);
    EXPECT_TRUE(machine.PictureFollows(Usual256x240, sprites::Picture, 0));
}

} // namespace
} // namespace tessel::test
