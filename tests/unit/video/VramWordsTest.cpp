// A block transfer into the VRAM data port hands the port its words a run at a time (IoWords);
// through the port's handlers byte by byte the machine must come out the same: every frame, the
// state and the cycles, in long calls and in short ones.
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "io/Clock.h"
#include "io/IO.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel::test {
namespace {

constexpr int Frames = 90;

struct Outcome {
    std::vector<std::string> hashes; // every frame
    std::vector<uint8_t> state;
    int64_t cycles = 0;
};

Outcome RunProgram(const std::string& name, bool words, int32_t callCycles) {
    Outcome run;
    TestMachine machine;
    EXPECT_TRUE(machine.Load(name));
    if (!words) IoWords.takes = [](uint16_t) { return false; };
    for (int frame = 0; frame < Frames; ++frame) {
        run.cycles += PceRunHere(CyclesPerFrame, callCycles);
        run.hashes.push_back(machine.FrameHash());
    }
    run.state = StateBytes();
    return run;
}

class VramWords : public ::testing::TestWithParam<const char*> {};

TEST_P(VramWords, GiveWhatTheBytesGive) {
    for (int32_t callCycles : {CyclesPerFrame, 113}) {
        SCOPED_TRACE(callCycles);
        const Outcome bytes = RunProgram(GetParam(), false, callCycles);
        const Outcome words = RunProgram(GetParam(), true, callCycles);
        EXPECT_EQ(words.cycles, bytes.cycles);
        EXPECT_EQ(words.hashes, bytes.hashes);
        EXPECT_TRUE(words.state == bytes.state);
    }
}

// video_tia_words has a transfer of each form; busy_copy copies 2 KB a pass under the beam;
// video_tia_time times transfers in the display and in the blank.
INSTANTIATE_TEST_SUITE_P(Programs, VramWords,
                         ::testing::Values("video_tia_words", "busy_copy", "video_tia_time"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace tessel::test
