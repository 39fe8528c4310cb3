// The timing test programs on the whole machine. Each expected picture or printed count was
// first seen on the reference emulator (its accurate module), at the same frame.
#include "support/Machine.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tessel::test
