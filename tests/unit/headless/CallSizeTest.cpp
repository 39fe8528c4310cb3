// The machine is the same whatever size of run-loop call the host makes: every test program
// and, when the shared folder is here, every real program gives the same frames, sound bytes
// and state at the same cycle, in calls of one frame, one emulated second, 1000 cycles or 113.
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "support/Machine.h"
#include "support/RecordedSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {
namespace {

constexpr int32_t CallSizes[] = {CyclesPerFrame, static_cast<int32_t>(CyclesPerSecond), 1000, 113};
constexpr int Frames = 150;
constexpr int Stereo16 = 11; // 44100 x 16 x 2

struct Outcome {
    std::vector<std::string> hashes; // every tenth frame
    std::vector<uint8_t> sound, state;
    int64_t cycles = 0;
};

// Frames in pieces of ten, each piece in calls of `callCycles`: the pieces end where frames do.
Outcome RunIn(const std::string& path, int32_t callCycles) {
    Outcome run;
    RecordedSound sound(Stereo16);
    TestMachine machine(&sound);
    EXPECT_TRUE(machine.LoadFile(path));
    for (int frame = 0; frame < Frames; frame += 10) {
        int64_t ran = PceRunHere(10 * int64_t{CyclesPerFrame}, callCycles);
        EXPECT_GE(ran, 10 * int64_t{CyclesPerFrame}) << "the processor broke";
        run.cycles += ran;
        run.hashes.push_back(machine.FrameHash());
    }
    run.state = StateBytes();
    run.sound = sound.samples;
    return run;
}

std::vector<std::string> Programs() {
    std::vector<std::string> programs;
    std::error_code ignored;
    for (const char* folder : {TESSEL_ROM_DIR, TESSEL_SHARED_ROMS})
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            if (entry.path().extension() == ".pce") programs.push_back(entry.path().string());
    std::sort(programs.begin(), programs.end());
    return programs;
}

std::string Name(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class CallSize : public ::testing::TestWithParam<std::string> {};

TEST_P(CallSize, ChangesNothing) {
    const Outcome first = RunIn(GetParam(), CallSizes[0]);
    ASSERT_FALSE(first.sound.empty());
    for (int32_t size : CallSizes) {
        SCOPED_TRACE(size);
        const Outcome other = RunIn(GetParam(), size);
        EXPECT_EQ(other.cycles, first.cycles);
        EXPECT_EQ(other.hashes, first.hashes);
        EXPECT_TRUE(other.sound == first.sound)
            << other.sound.size() << " bytes of sound, not " << first.sound.size();
        EXPECT_TRUE(other.state == first.state);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CallSize, ::testing::ValuesIn(Programs()), Name);

} // namespace
} // namespace tessel::test
