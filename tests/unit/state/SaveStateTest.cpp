// The whole machine to and from one file.
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "io/IO.h"
#include "io/IO_CDROM.h"
#include "io/IO_Timer.h"
#include "support/Machine.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr size_t TimerOffset = 17533;
constexpr size_t IrqMaskOffset = 17536;
constexpr size_t CdLatchOffset = 17537;
constexpr size_t JoypadOffset = 83974;

// The offsets at which two files differ (the first few), for a readable failure.
std::string Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::string text;
    int shown = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()) && shown < 16; ++i)
        if (a[i] != b[i]) {
            text += std::to_string(i) + " ";
            ++shown;
        }
    if (a.size() != b.size()) text += "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
    return text;
}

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
    EXPECT_EQ(Differences(b, c), "");
}

// The small device blocks, and the CD-ROM latch, which only a state keeps.
TEST_F(SaveState, DeviceBlocksSitAtTheirOffsets) {
    machine.RunFrames(5);
    IoPage.write[0x1807](0);
    ASSERT_TRUE(PceSaveState(dir.Path("slot")));
    auto bytes = test::ReadFile(dir.Path("slot"));
    ASSERT_EQ(bytes.size(), size_t(StateFileSize));
    EXPECT_EQ(bytes[TimerOffset], 10) << "the program's reload";
    EXPECT_EQ(bytes[TimerOffset + 1], Timer.TimerCounter);
    EXPECT_EQ(bytes[TimerOffset + 2], 1);
    EXPECT_EQ(bytes[IrqMaskOffset], 0);
    EXPECT_EQ(bytes[CdLatchOffset], 1);
    const uint8_t pads[] = {0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes.data() + JoypadOffset, pads, sizeof pads), 0);

    IoReset();
    EXPECT_EQ(Cd.CdLatch, 0);
    ASSERT_TRUE(PceLoadState(dir.Path("slot")));
    EXPECT_EQ(Cd.CdLatch, 1);
    EXPECT_EQ(IoPage.read[0x1803](), 0);
    EXPECT_EQ(Cd.CdLatch, 0);
}

// A pad index outside the multi-tap would be read from outside the pads: the load fails.
TEST_F(SaveState, PadIndexOutsideTheTapFailsTheLoad) {
    machine.RunFrames(5);
    ASSERT_TRUE(PceSaveState(dir.Path("good")));
    auto bad = test::ReadFile(dir.Path("good"));
    bad[JoypadOffset + 2] = 5;
    EXPECT_FALSE(PceLoadState(dir.Write("bad", bad)));
    EXPECT_FALSE(PceIsRomLoaded());
}

TEST_F(SaveState, WrongMagicLeavesAPausedMachineUnchanged) {
    machine.RunFrames(7);
    ASSERT_TRUE(PceSaveState(dir.Path("before")));
    auto bad = test::ReadFile(dir.Path("before"));
    bad[6] = '4';
    EXPECT_FALSE(PceLoadState(dir.Write("bad", bad)));
    ASSERT_TRUE(PceSaveState(dir.Path("after")));
    EXPECT_EQ(Differences(test::ReadFile(dir.Path("before")), test::ReadFile(dir.Path("after"))), "");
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

// Nothing in the file names the ROM. Over another file with the same banks (stored elsewhere,
// so every reference into the image is moved) the game goes on as saved; over a different
// program the state still loads (whose code then runs from the saved place is not checked).
TEST_F(SaveState, StateOfAnotherRomLoadsOverTheCurrentOne) {
    machine.RunFrames(12);
    machine.RunCycles(3000);
    ASSERT_TRUE(PceSaveState(dir.Path("busy")));
    auto expected = Hashes(5);
    std::string copy = dir.Write("copy.pce", test::ReadFile(test::RomPath("state_busy")));
    PceUnloadRom();
    std::vector<uint8_t> holdsTheOldPlace(BankStride);
    ASSERT_TRUE(machine.LoadFile(copy));
    ASSERT_TRUE(PceLoadState(dir.Path("busy")));
    EXPECT_EQ(Hashes(5), expected);

    ASSERT_TRUE(machine.Load("halt"));
    EXPECT_TRUE(PceLoadState(dir.Path("busy")));
    EXPECT_TRUE(PceIsRomLoaded());
    EXPECT_EQ(PceRomFileName(), test::RomPath("halt"));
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
