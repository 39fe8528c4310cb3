// The whole machine to and from one file.
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "io/IO.h"
#include "io/IO_CDROM.h"
#include "io/IO_Joystick.h"
#include "io/IO_Timer.h"
#include "support/Machine.h"
#include "video/IO_Video.h"
#include "video/VideoTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel {
namespace {

constexpr size_t CpuTagOffset = 7;
constexpr size_t IoTagOffset = 16502;
constexpr size_t RunStateOffset = 21 + 10;
constexpr size_t TimerOffset = 17533;
constexpr size_t IrqMaskOffset = 17536;
constexpr size_t CdLatchOffset = 17537;
constexpr size_t JoypadOffset = 83974;
constexpr size_t ClockOffset = 83985;       // the 64-bit clock, then the next line's cycle
constexpr size_t VideoTimingOffset = 84001; // VdcTimingState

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
    EXPECT_EQ(std::memcmp(bytes.data(), "SFPCE04", 7), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + CpuTagOffset, "SFCPU", 5), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + IoTagOffset, "SFIO", 4), 0);
    int64_t clock, line;
    std::memcpy(&clock, bytes.data() + ClockOffset, 8);
    std::memcpy(&line, bytes.data() + ClockOffset + 8, 8);
    EXPECT_EQ(clock, ClockNow());
    EXPECT_EQ(uint32_t(clock), uint32_t(CycleCounter)) << "the processor's counter is the clock's low half";
    EXPECT_GT(line, clock);
    EXPECT_LE(line, clock + CyclesPerLine);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("slot.tmp")));
}

// Saved between slices of a block transfer and loaded over a machine scrambled by a reset and
// garbage in its memories, the machine goes on exactly as it would have: the same pictures and
// the same later state. The second history repeats the first from power-on, so that whatever
// the file missed would show.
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
    const uint8_t pads[] = {PortFixedPce, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes.data() + JoypadOffset, pads, sizeof pads), 0);

    IoReset();
    EXPECT_EQ(Cd.CdLatch, 0);
    ASSERT_TRUE(PceLoadState(dir.Path("slot")));
    EXPECT_EQ(Cd.CdLatch, 1);
    EXPECT_EQ(IoPage.read[0x1803](), 0);
    EXPECT_EQ(Cd.CdLatch, 0);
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

// A refused file, whatever is wrong with it and wherever, changes nothing: a paused game goes on
// to the same frames and the same state as if no load had been tried, a running one keeps
// running, and the reason names what was wrong.
struct Refusal {
    const char* name;
    void (*damage)(std::vector<uint8_t>& file);
    const char* reason;
};

void Put32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    std::memcpy(file.data() + at, &value, 4);
}

void Add64(std::vector<uint8_t>& file, size_t at, int64_t delta) {
    int64_t value;
    std::memcpy(&value, file.data() + at, 8);
    value += delta;
    std::memcpy(file.data() + at, &value, 8);
}

const Refusal Refusals[] = {
    {"empty", [](auto& f) { f.clear(); }, "The file is 0 bytes long"},
    {"cut after the magic", [](auto& f) { f.resize(7); }, "The file is 7 bytes long"},
    {"cut after the processor tag", [](auto& f) { f.resize(12); }, "The file is 12 bytes long"},
    {"cut before the I/O tag", [](auto& f) { f.resize(IoTagOffset); }, "The file is 16502 bytes long"},
    {"one byte short", [](auto& f) { f.pop_back(); }, "The file is 84062 bytes long"},
    {"one byte too many", [](auto& f) { f.push_back(0); }, "The file is 84064 bytes long"},
    {"cut to a version 3 file's size", [](auto& f) { f.resize(StateFileSizeV3); },
     "block 1 of 12 (magic, offset 0)"},
    {"version 3 magic", [](auto& f) { f[6] = '3'; }, "block 1 of 15 (magic, offset 0)"},
    {"wrong magic", [](auto& f) { f[6] = '5'; }, "block 1 of 15 (magic, offset 0)"},
    {"wrong processor tag", [](auto& f) { f[CpuTagOffset + 4] = 'X'; },
     "block 2 of 15 (processor tag, offset 7)"},
    {"processor run state 6", [](auto& f) { Put32(f, RunStateOffset, 6); },
     "block 4 of 15 (processor, offset 21)"},
    {"wrong I/O tag", [](auto& f) { f[IoTagOffset] = 's'; }, "block 5 of 15 (I/O tag, offset 16502)"},
    {"pad index outside the tap", [](auto& f) { f[JoypadOffset + 2] = 6; },
     "block 12 of 15 (joypad, offset 83974)"},
    {"port bits no console gives", [](auto& f) { f[JoypadOffset] = 0x00; },
     "block 12 of 15 (joypad, offset 83974)"},
    {"next line already past", [](auto& f) { Add64(f, ClockOffset, CyclesPerLine); },
     "block 13 of 15 (clock, offset 83985)"},
    {"next line more than a line away", [](auto& f) { Add64(f, ClockOffset + 8, CyclesPerLine); },
     "block 13 of 15 (clock, offset 83985)"},
    {"clock below zero", [](auto& f) { Add64(f, ClockOffset, INT64_MIN / 2); },
     "block 13 of 15 (clock, offset 83985)"},
    {"video line started before power-on", [](auto& f) { Add64(f, VideoTimingOffset, INT64_MIN / 2); },
     "block 14 of 15 (video timing, offset 84001)"},
    {"a VRAM copy longer than the controller can ask for",
     [](auto& f) { Put32(f, VideoTimingOffset + offsetof(VdcTimingState, CopyWords), 0x10001); },
     "block 14 of 15 (video timing, offset 84001)"},
    {"more of a VRAM copy left than it has",
     [](auto& f) { Put32(f, VideoTimingOffset + offsetof(VdcTimingState, CopyWordsLeft), 5); },
     "block 14 of 15 (video timing, offset 84001)"},
    {"processor speed neither high nor slow", [](auto& f) { f.back() = 1; },
     "block 15 of 15 (processor timing, offset 84062)"},
};

TEST_F(SaveState, RefusedFileLeavesTheGameAsItWas) {
    machine.RunFrames(5);
    ASSERT_TRUE(PceSaveState(dir.Path("good")));
    auto good = test::ReadFile(dir.Path("good"));
    auto expected = Hashes(4);
    for (const Refusal& refusal : Refusals) {
        SCOPED_TRACE(refusal.name);
        ASSERT_TRUE(PceLoadState(dir.Path("good")));
        auto bad = good;
        refusal.damage(bad);
        EXPECT_FALSE(PceLoadState(dir.Write("bad", bad)));
        EXPECT_NE(PceStateError().find(refusal.reason), std::string::npos) << PceStateError();
        EXPECT_TRUE(PceIsRomLoaded());
        EXPECT_TRUE(PceIsPaused());
        EXPECT_EQ(Hashes(4), expected);

        PceResume();
        EXPECT_FALSE(PceLoadState(dir.Path("bad")));
        EXPECT_TRUE(PceIsRomLoaded());
        EXPECT_FALSE(PceIsPaused());
        PcePause();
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

// Nothing planted beside a slot redirects a save: a link under the temporary's name is replaced,
// never written through, and a slot that is a link, a folder or a device is refused. A stale
// temporary from an interrupted save does not stop the next one.
TEST_F(SaveState, SavingCannotBeRedirected) {
    std::string target = dir.Write("target", {1, 2, 3});
    std::string slot = dir.Path("slot");
    ASSERT_EQ(symlink(target.c_str(), (slot + ".tmp").c_str()), 0);
    ASSERT_TRUE(PceSaveState(slot)) << PceStateError();
    EXPECT_EQ(test::ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(test::ReadFile(slot).size(), size_t(StateFileSize));
    EXPECT_FALSE(std::filesystem::exists(slot + ".tmp"));

    dir.Write("slot.tmp", std::vector<uint8_t>(9, 0)); // left by a save that was cut short
    ASSERT_TRUE(PceSaveState(slot)) << PceStateError();
    EXPECT_FALSE(std::filesystem::exists(slot + ".tmp"));

    std::string link = dir.Path("link"), folder = dir.Path("folder");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::filesystem::create_directory(folder);
    for (const std::string& path : {link, folder, std::string("/dev/null")}) {
        EXPECT_FALSE(PceSaveState(path)) << path;
        EXPECT_EQ(PceStateError(), path + " is not a regular file.");
    }
    EXPECT_EQ(test::ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Only a regular file is loaded, and a pipe is never waited on; a missing slot says so.
TEST_F(SaveState, LoadingOpensOnlyARegularFile) {
    std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Dir()}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(PceLoadState(path)) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << path;
        EXPECT_EQ(PceStateError(), "Cannot Open File for Reading: " + path + ": not a regular file");
        EXPECT_TRUE(PceIsRomLoaded());
    }
    EXPECT_FALSE(PceLoadState(dir.Path("game.pce.4")));
    EXPECT_EQ(PceStateError(), "There is no file " + dir.Path("game.pce.4") + " (nothing saved there yet).");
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

// Nothing of one game survives into the next, and nothing outside the file decides how a loaded
// state goes on: the same ROM and frames give the same state bytes however many games ran before
// in the process, and a run from a loaded state gives the same as the run that saved it.
TEST_F(SaveState, LoadsLeaveNothingBehind) {
    auto run = [&](const std::string& name, int frames) {
        machine.RunFrames(frames);
        machine.RunCycles(777); // ends between lines and between timer ticks
        EXPECT_TRUE(PceSaveState(dir.Path(name)));
        return test::ReadFile(dir.Path(name));
    };
    auto first = run("first", 60);
    PceResume(); // a running game, then another ROM over it
    ASSERT_TRUE(machine.Load("video_scroll"));
    run("other", 45);
    ASSERT_TRUE(machine.Load("state_busy"));
    EXPECT_EQ(Differences(run("second", 60), first), "") << "a second load of the ROM";

    ASSERT_TRUE(machine.Load("state_busy"));
    run("early", 20);
    auto later = run("later", 40);
    machine.RunCycles(1234);
    ASSERT_TRUE(PceLoadState(dir.Path("early")));
    EXPECT_EQ(Differences(run("resumed", 40), later), "") << "a run from a loaded state";
}

// Version 3 files saved by the build before the machine ran on one clock (its 453-cycle lines):
// each loads whole (saved again, it is the same file but for the magic and the clock's block
// behind it, the clock being the old counter, and but for the pad port's fixed bits, which
// those builds had wrong), and the program runs on at its own pace.
struct Version3Fixture {
    const char* program;
    int width;      // bytes of the count at zero-page address 0
    double perCall; // counts in 60 frames
};
const Version3Fixture Version3Fixtures[] = {
    {"state_busy", 1, 60},                                                // frames, at each vertical blank
    {"video_raster", 1, 60},                                              // the same
    {"timer_count", 2, 60.0 * CyclesPerFrame / (6 * CyclesPerTimerTick)}, // timer requests
};

TEST(SaveStateV3, OldFilesLoadWholeAndRunOn) {
    test::TempDir dir;
    test::TestMachine machine;
    for (const Version3Fixture& fixture : Version3Fixtures) {
        SCOPED_TRACE(fixture.program);
        const std::string path =
            test::SourcePath(std::string("tests/reference/") + fixture.program + ".v3state");
        auto old = test::ReadFile(path);
        ASSERT_EQ(old.size(), size_t(StateFileSizeV3));
        ASSERT_TRUE(machine.Load(fixture.program));
        machine.RunFrames(3); // something for the file to replace
        ASSERT_TRUE(PceLoadState(path)) << PceStateError();
        EXPECT_EQ(ClockNow(), int64_t(uint32_t(CycleCounter)));
        ASSERT_TRUE(PceSaveState(dir.Path("again")));
        auto again = test::ReadFile(dir.Path("again"));
        ASSERT_EQ(again.size(), size_t(StateFileSize));
        again.resize(StateFileSizeV3);
        EXPECT_EQ(std::memcmp(again.data(), "SFPCE04", 7), 0);
        ASSERT_EQ(old[JoypadOffset], PortFixedOld);
        old[JoypadOffset] = PortFixedPce; // those files' port bits take the region set now
        EXPECT_EQ(Differences(std::vector<uint8_t>(old.begin() + 7, old.end()),
                              std::vector<uint8_t>(again.begin() + 7, again.end())),
                  "");

        const unsigned mask = fixture.width == 1 ? 0xFF : 0xFFFF;
        auto count = [&] { return (WorkRam[0] | WorkRam[1] << 8) & mask; };
        const unsigned before = count();
        ASSERT_GT(machine.RunFrames(60), 0);
        EXPECT_NEAR(double((count() - before) & mask), fixture.perCall, 1.0);
    }
}

} // namespace
} // namespace tessel
