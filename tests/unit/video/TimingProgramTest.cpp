// The timing test programs on the whole machine. Each expected picture or printed count was
// first seen on the reference emulator (its accurate module), at the same frame.
#include "cpu/CPU.h"
#include "debug/Symbols.h"
#include "support/Machine.h"
#include "video/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessel::test {
namespace {

struct PictureCase {
    const char* program;
    int frames;
    const char* hash; // the frame, pixel for pixel the reference's
};

// A register written at later and later points of a line (up to most of a line after the
// raster interrupt) shows from the next line on, whatever the point.
TEST(TimingProgram, MidLineWritesShowAsTheReferenceShowsThem) {
    const PictureCase cases[] = {
        {"video_midline_bxr", 60, "5d93fd7fe65851a3"},
        {"video_midline_byr", 60, "9c3b8096bfccf123"},
        // The background off from the next line on shows colour 0 there.
        {"video_midline_cr", 60, "a28dc166626f7323"},
    };
    for (const PictureCase& c : cases) {
        TestMachine machine;
        ASSERT_TRUE(machine.Load(c.program)) << c.program;
        ASSERT_GT(machine.RunFrames(c.frames), 0) << c.program;
        EXPECT_EQ(machine.FrameHash(), c.hash) << c.program;
    }
}

// The 16-bit counts a program keeps in zero page from its label `table` on (and prints).
std::vector<int> Results(const char* program, int count, const char* table = "results") {
    TSymbolTable symbols;
    std::string error;
    if (!symbols.Load(std::string(TESSEL_ROM_DIR) + "/" + program + ".lbl", error)) return {};
    const TSymbol* results = symbols.Find(table);
    if (!results) return {};
    std::vector<int> counts;
    for (int i = 0; i < count; ++i)
        counts.push_back(WorkRam[results->address + 2 * i] | WorkRam[results->address + 2 * i + 1] << 8);
    return counts;
}

int Spread(const std::vector<int>& counts, int first, int n) {
    const auto [low, high] = std::minmax_element(counts.begin() + first, counts.begin() + first + n);
    return *high - *low;
}

struct CountsCase {
    const char* program;
    const char* table;
    std::vector<double> reference; // the mean of what the reference printed in those frames
};

// Counted in turns of a 10-cycle loop, averaged over frames 51 to 98: one frame's count moves by a
// turn with where in the loop the interrupts fell, so only the mean shows a cycle or two. A
// line; the raster interrupt to the vertical blank's (which comes just after its line's display
// start) and the blank's to the next raster interrupt; the two DMAs' lengths, started in the
// blank and in the display, a copy after the sprite table's, and the table's.
TEST(TimingProgram, CountsAsTheReferenceCountsThem) {
    constexpr int FirstFrame = 51, Frames = 48;
    const CountsCase cases[] = {
        {"video_raster_vblank", "one_line", {37.0, 1819.396, 5500.521}},
        {"video_dma_time", "results", {239.651, 10224.0, 120.167, 10104.625, 116.0}},
    };
    for (const CountsCase& c : cases) {
        TestMachine machine;
        ASSERT_TRUE(machine.Load(c.program)) << c.program;
        ASSERT_GT(machine.RunFrames(FirstFrame - 1), 0) << c.program;
        std::vector<double> sums(c.reference.size());
        for (int frame = 0; frame < Frames; ++frame) {
            ASSERT_GT(machine.RunFrames(1), 0) << c.program;
            const std::vector<int> counts = Results(c.program, static_cast<int>(sums.size()), c.table);
            ASSERT_EQ(counts.size(), sums.size()) << c.program;
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += counts[i];
        }
        for (size_t i = 0; i < sums.size(); ++i)
            EXPECT_NEAR(sums[i] / Frames, c.reference[i], 0.15) << c.program << " count " << i;
    }
}

// As on the reference (whose four counts differ by at most 2): what a VRAM write costs does not
// depend on MWR's access width, in the display or in the blank.
TEST(TimingProgram, VramWritesCostTheSameForEveryMemoryWidth) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_vram_slots"));
    ASSERT_GT(machine.RunFrames(100), 0);
    const std::vector<int> counts = Results("video_vram_slots", 8);
    ASSERT_EQ(counts.size(), 8u);
    EXPECT_GT(counts[0], 0);
    EXPECT_LE(Spread(counts, 0, 4), 2) << "display";
    EXPECT_GT(counts[4], 0);
    EXPECT_LE(Spread(counts, 4, 4), 2) << "blank";
}

// As on the reference: a VRAM copy started in the display waits for the blank (its end comes
// some two hundred lines later, forty and more times as long as the same copy started in the
// blank), and the sprite-table DMA reports its end.
TEST(TimingProgram, VramCopiesEndOnlyOutsideTheDisplay) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_dma_time"));
    ASSERT_GT(machine.RunFrames(60), 0);
    const std::vector<int> counts = Results("video_dma_time", 5);
    ASSERT_EQ(counts.size(), 5u);
    for (int copy : {0, 2}) {
        EXPECT_GT(counts[copy], 0) << copy;
        EXPECT_GT(counts[copy + 1], 40 * counts[copy]) << copy;
    }
    EXPECT_GT(counts[0], counts[2]) << "$100 words take longer than $20";
    EXPECT_GT(counts[4], 0) << "the sprite-table DMA's end";
}

// Raster bars: a colour entry rewritten every 26 cycles from a raster interrupt changes the dots
// after each write. Where the colour changes on the first lines of the bars, as the reference
// shows them (to a dot: the reference's dots fall a quarter dot further each line).
TEST(TimingProgram, RasterBarsChangeColourWhereTheReferenceDoes) {
    const struct {
        int pictureLine;
        std::vector<int> changes; // the first three
    } lines[] = {{33, {8, 27, 47}}, {34, {18, 37, 57}}, {35, {8, 28, 47}}, {36, {17, 37, 56}}};
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_raster_bars"));
    ASSERT_GT(machine.RunFrames(60), 0);
    for (const auto& line : lines) {
        std::vector<int> changes;
        for (int x = 1; x < 256 && changes.size() < line.changes.size(); ++x)
            if (Picture[line.pictureLine][x] != Picture[line.pictureLine][x - 1]) changes.push_back(x);
        ASSERT_EQ(changes.size(), line.changes.size()) << line.pictureLine;
        for (size_t i = 0; i < changes.size(); ++i)
            EXPECT_NEAR(changes[i], line.changes[i], 1) << "picture line " << line.pictureLine;
    }
}

// Bars in the border: the border colour rewritten from raster interrupts below the display,
// above the next one and inside it, around a display narrower and shorter than the picture, at
// each dot clock; with both layers off the display window shows the border too. Where the colour
// changes, as the reference shows it.
TEST(TimingProgram, BorderBarsChangeColourWhereTheReferenceDoes) {
    struct MidLine {
        int pictureLine, column; // the first dot in the new colour, within one
    };
    // Picture lines whose first dot has another colour than the line above's: two above the
    // display (the raster lines 248 and 256 of the frame before), three inside it, and below it
    // the blank's colour and two more bars.
    const std::vector<int> bars = {4, 12, 49, 109, 169, 212, 220, 234};
    const struct {
        const char* program;
        int width;
        // Empty: not compared (at 10.74 MHz the reference's frame has a line fewer, so its lines
        // above the display change a line later).
        std::vector<int> newColour;
        // Written in the middle of a line: by the blank's handler after the display's last line,
        // after a wait on line 200, and (both layers off) in the display window of line 90.
        std::vector<MidLine> midLine;
        const char* hash; // when the frame is the reference's pixel for pixel
    } cases[] = {
        {"video_border_bars", 256, bars, {{211, 53}, {219, 121}}, "67db6cccb0c6f6ee"},
        {"video_border_burst",
         256,
         {4, 12, 49, 110, 169, 212, 220, 234},
         {{109, 210}, {211, 53}, {219, 121}},
         nullptr},
        {"video_border_bars7", 341, bars, {{211, 84}, {219, 162}}, nullptr},
        {"video_border_bars10", 512, {}, {{211, 109}, {219, 244}}, nullptr},
    };
    for (const auto& c : cases) {
        TestMachine machine;
        ASSERT_TRUE(machine.Load(c.program)) << c.program;
        ASSERT_GT(machine.RunFrames(61), 0) << c.program;
        ASSERT_EQ(CurrentPictureGeometry().width, c.width) << c.program;
        if (!c.newColour.empty()) {
            std::vector<int> newColour;
            for (int y = 1; y < PictureLines; ++y)
                if (Picture[y][0] != Picture[y - 1][0]) newColour.push_back(y);
            EXPECT_EQ(newColour, c.newColour) << c.program;
        }
        for (const MidLine& line : c.midLine) {
            const uint16_t* row = Picture[line.pictureLine];
            const auto first =
                std::find_if(row, row + c.width, [row](uint16_t dot) { return dot != row[0]; });
            EXPECT_NEAR(first - row, line.column, 1) << c.program << " picture line " << line.pictureLine;
        }
        // Elsewhere a line's last dot has the colour of its first.
        for (int y = 0; y < PictureLines; ++y) {
            const bool changes = std::any_of(c.midLine.begin(), c.midLine.end(),
                                             [y](const MidLine& line) { return line.pictureLine == y; });
            if (!changes) {
                ASSERT_EQ(Picture[y][c.width - 1], Picture[y][0]) << c.program << " picture line " << y;
            }
        }
        if (c.hash) {
            EXPECT_EQ(machine.FrameHash(), c.hash) << c.program;
        }
    }
}

// The border colour written every 12 cycles all frame long: every line above and below the
// display shows stripes 9 dots wide, as on the reference, the last lines too (they show the
// writes of a frame before, the most a picture keeps).
TEST(TimingProgram, BorderWrittenAllFrameShowsStripesOnEveryLine) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("video_border_loop"));
    ASSERT_GT(machine.RunFrames(61), 0);
    for (int y = 0; y < PictureLines; ++y) {
        if (y >= 19 && y < 211) continue; // the display's lines
        std::vector<int> changes;
        for (int x = 1; x < 256; ++x)
            if (Picture[y][x] != Picture[y][x - 1]) changes.push_back(x);
        ASSERT_GE(changes.size(), 28u) << "picture line " << y;
        for (size_t i = 1; i < changes.size(); ++i)
            ASSERT_EQ(changes[i] - changes[i - 1], 9) << "picture line " << y << " dot " << changes[i];
    }
}

} // namespace
} // namespace tessel::test
