// The whole machine to and from one file.
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "io/IO.h"
#include "support/Machine.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel {
namespace {

constexpr size_t CpuTagOffset = 7;
constexpr size_t IoTagOffset = 16502;
constexpr size_t RunStateOffset = 21 + 10;
constexpr size_t VdcStateOffset = 17538 + 65536;

class SaveState : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(machine.Load("state_busy")); }

    std::vector<std::string> Hashes(int frames) {
        std::vector<std::string> hashes;
        for (int i = 0; i < frames; ++i) {
            EXPECT_GT(machine.RunFrames(1), 0);
            hashes.push_back(machine.FrameHash());
        }
        return hashes;
    }

    test::TempDir dir;
    test::TestMachine machine;
};

TEST_F(SaveState, FileHasTheFixedLayout) {
    machine.RunFrames(10);
    ASSERT_TRUE(PceSaveState(dir.Path("slot")));
    auto bytes = test::ReadFile(dir.Path("slot"));
    ASSERT_EQ(bytes.size(), size_t(StateFileSize));
    EXPECT_EQ(std::memcmp(bytes.data(), "SFPCE03", 7), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + CpuTagOffset, "SFCPU", 5), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + IoTagOffset, "SFIO", 4), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("slot.tmp")));
}

// Saved between slices of a block transfer and loaded over a machine scrambled by a reset and
// garbage in its memories, the machine goes on exactly as it would have: the same pictures and
// the same later state. The second history repeats the first from power-on, because the run
// loop's line and timer countdowns are not in the file and must match for the same timing.
TEST_F(SaveState, RoundTripResumesTheSameMachine) {
    auto runToSavePoint = [&] {
        machine.RunFrames(30);
        machine.RunCycles(5000); // lands inside the main loop's transfer
    };
    runToSavePoint();
    ASSERT_TRUE(PceSaveState(dir.Path("a")));
    auto saved = test::ReadFile(dir.Path("a"));
    uint32_t runState;
    std::memcpy(&runState, saved.data() + RunStateOffset, 4);
    EXPECT_EQ(runState, 3u) << "expected to save in the middle of TII";
    auto before = Hashes(20);
    EXPECT_NE(before.front(), before.back()) << "the picture should move";
    ASSERT_TRUE(PceSaveState(dir.Path("b")));

    PceShutdown();
    PceInit();
    ASSERT_TRUE(machine.Load("state_busy"));
    runToSavePoint();
    CpuReset();
    IoReset();
    std::memset(WorkRam, 0x5A, sizeof WorkRam);
    std::memset(Vram, 0xA5, sizeof Vram);
    ASSERT_TRUE(PceLoadState(dir.Path("a")));
    EXPECT_EQ(Hashes(20), before);
    ASSERT_TRUE(PceSaveState(dir.Path("c")));

    auto b = test::ReadFile(dir.Path("b")), c = test::ReadFile(dir.Path("c"));
    ASSERT_EQ(b.size(), c.size());
    // Only the frame-rate clock fields follow real (here virtual) time across a resume.
    for (size_t field : {VdcStateOffset + 641, VdcStateOffset + 645, VdcStateOffset + 657}) {
        std::memset(b.data() + field, 0, 4);
        std::memset(c.data() + field, 0, 4);
    }
    EXPECT_TRUE(b == c);
}

TEST_F(SaveState, AnyWrongMagicByteIsRejectedAndTheGameGoesOn) {
    machine.RunFrames(5);
    ASSERT_TRUE(PceSaveState(dir.Path("good")));
    auto good = test::ReadFile(dir.Path("good"));
    PceResume();
    for (size_t i = 0; i < 7; ++i) {
        auto bad = good;
        bad[i] ^= 0x20;
        EXPECT_FALSE(PceLoadState(dir.Write("bad", bad))) << i;
        EXPECT_TRUE(PceIsRomLoaded());
        EXPECT_FALSE(PceIsPaused());
    }
    EXPECT_FALSE(PceLoadState(dir.Write("short", {'S', 'F', 'P'})));
    EXPECT_FALSE(PceLoadState(dir.Path("missing")));
    EXPECT_FALSE(PceIsPaused());
    PcePause();
}

TEST_F(SaveState, FileCutAfterTheMagicUnloadsTheMachine) {
    machine.RunFrames(5);
    ASSERT_TRUE(PceSaveState(dir.Path("good")));
    auto good = test::ReadFile(dir.Path("good"));
    for (size_t length : {size_t(8), size_t(IoTagOffset), size_t(StateFileSize - 1)}) {
        ASSERT_TRUE(machine.Load("state_busy"));
        PceResume();
        EXPECT_FALSE(PceLoadState(dir.Write("cut", {good.begin(), good.begin() + long(length)}))) << length;
        EXPECT_FALSE(PceIsRomLoaded()) << length;
    }
}

TEST_F(SaveState, StateOfAnotherRomLoadsOverTheCurrentOne) {
    machine.RunFrames(12);
    ASSERT_TRUE(PceSaveState(dir.Path("busy")));
    ASSERT_TRUE(machine.Load("halt"));
    // The processor then runs the other image's code from the saved place: only the load is checked.
    ASSERT_TRUE(PceLoadState(dir.Path("busy")));
    EXPECT_TRUE(PceIsRomLoaded());
}

TEST_F(SaveState, FailedSaveKeepsTheRunningMachineAndTheOldFile) {
    PceResume();
    EXPECT_FALSE(PceSaveState(dir.Path("no/such/dir/slot")));
    EXPECT_FALSE(PceIsPaused());
    ASSERT_TRUE(PceSaveState(dir.Path("slot")));
    auto good = test::ReadFile(dir.Path("slot"));
    std::filesystem::create_directory(dir.Path("slot.tmp")); // the next save cannot write
    EXPECT_FALSE(PceSaveState(dir.Path("slot")));
    EXPECT_TRUE(test::ReadFile(dir.Path("slot")) == good);
    EXPECT_FALSE(PceIsPaused());
    PcePause();
}

TEST_F(SaveState, PausedMachineStaysPaused) {
    machine.RunFrames(3);
    ASSERT_TRUE(PceSaveState(dir.Path("slot")));
    EXPECT_TRUE(PceIsPaused());
    ASSERT_TRUE(PceLoadState(dir.Path("slot")));
    EXPECT_TRUE(PceIsPaused());
}

TEST_F(SaveState, NothingWithoutARom) {
    PceUnloadRom();
    EXPECT_FALSE(PceSaveState(dir.Path("slot")));
    EXPECT_FALSE(PceLoadState(dir.Path("slot")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("slot")));
}

} // namespace
} // namespace tessel
