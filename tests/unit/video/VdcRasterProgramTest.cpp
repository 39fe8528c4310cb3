// The raster split test program on the whole machine: its picture pixel by pixel, by hash, and
// against the reference screenshot.
#include "support/Machine.h"

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

constexpr uint16_t Red = 0xE000, Green = 0x0700, White = 0xE71C, Grey = 0x4208;

// What the program draws at display pixel x of display line d: a chequer of 8-pixel squares,
// the first map column red and green, scrolled by 20 pixels from line 120 on.
uint16_t Expected(int x, int d) {
    int column = ((x + (d >= 120 ? 20 : 0)) & 255) >> 3;
    bool odd = ((d >> 3) + column) & 1;
    if (column == 0) return odd ? Green : Red;
    return odd ? Grey : White;
}

TEST(VdcRasterProgram, LowerPartIsScrolledFromTheSplitLine) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_raster"));
    ASSERT_GT(machine.RunFrames(10), 0);
    // Lines 6 to 233 of the 256-pixel display, centred: 48 pixels in and one line down.
    const auto& shown = machine.surface.Presented();
    for (int y = 0; y < SurfaceHeight; ++y) {
        for (int x = 0; x < SurfaceWidth; ++x) {
            int d = y - 1, px = x - 48;
            bool inside = d >= 6 && d <= 233 && px >= 0 && px < 256;
            ASSERT_EQ(shown[y * SurfaceWidth + x], inside ? Expected(px, d) : 0) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(machine.FrameHash(), "b7719ca4829ad4c3");
    TempDir dir;
    ASSERT_TRUE(machine.Screenshot(dir.Path("shot.png")));
    EXPECT_EQ(ReadFile(dir.Path("shot.png")), ReadFile(SourcePath("tests/reference/video_raster.png")));
}

} // namespace
} // namespace tessel::test
