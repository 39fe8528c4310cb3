// A program reading the multi-tap every frame sees what the input script holds.
#include "cpu/CPU.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <string>

namespace tessel::test {
namespace {

TEST(JoypadProgram, ReadsTheScriptedPadsEveryFrame) {
    TempDir dir;
    TestMachine machine;
    std::string script = "2 right i\n4 up down left run # Up wins over Down\n6\n";
    std::string error;
    ASSERT_TRUE(machine.input.Load(dir.Write("script", {script.begin(), script.end()}), error)) << error;
    ASSERT_TRUE(machine.Load("joypad_read"));
    // After frame n the program has read the pads of poll n - 1.
    const uint8_t pad0[] = {0xFF, 0xFF, 0xDE, 0xDE, 0x67, 0x67, 0xFF, 0xFF};
    for (size_t frame = 0; frame < std::size(pad0); ++frame) {
        ASSERT_GT(machine.RunFrames(1), 0);
        EXPECT_EQ(WorkRam[5], frame + 1) << "one read a frame";
        EXPECT_EQ(WorkRam[0], pad0[frame]) << "frame " << frame;
        EXPECT_EQ(WorkRam[1], pad0[frame]) << "player 2 follows the same script";
        for (int pad = 2; pad < 5; ++pad)
            EXPECT_EQ(WorkRam[pad], 0xFF) << pad;
    }
}

} // namespace
} // namespace tessel::test
