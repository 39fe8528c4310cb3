// The controller's life cycle and its handshake with the worker thread. These tests also run
// under ThreadSanitizer.
#include "cpu/CPU.h"
#include "cpu/CPU_Disasm.h"
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "io/IO.h"
#include "platform/Platform.h"
#include "sound/SoundOutput.h"
#include "support/Machine.h"
#include "unit/sound/FakeSound.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessel {
namespace {

std::vector<std::string> Boxes;
void RecordBox(const std::string&, const std::string& text) {
    Boxes.push_back(text);
}

class CountingTarget final : public MessageTarget {
  public:
    void Post(uint32_t message, uint32_t, uint32_t) override {
        if (message == CpuStoppedMessage) ++stopped;
    }
    std::atomic<int> stopped{0};
};

// One bank whose reset vector points at $E000: `fill` everywhere else.
std::vector<uint8_t> Image(uint8_t fill, size_t banks = 1) {
    std::vector<uint8_t> image(banks * 8192, fill);
    image[0x1FFE] = 0x00;
    image[0x1FFF] = 0xE0;
    return image;
}
// BRA to itself at $E000: runs forever without touching anything.
std::vector<uint8_t> LoopImage() {
    auto image = Image(0xEA);
    image[0] = 0x80;
    image[1] = 0xFE;
    return image;
}

class Controller : public ::testing::Test {
  protected:
    void SetUp() override {
        Boxes.clear();
        Host().messageBox = RecordBox;
        Host().messages = &target;
    }
    void TearDown() override { Host().messages = nullptr; }

    test::TempDir dir;
    CountingTarget target;
};

TEST_F(Controller, HeaderBeforeTheBanksIsSkipped) {
    test::TestMachine machine;
    std::vector<uint8_t> file(512, 0x55);
    for (int bank = 0; bank < 32; ++bank)
        file.insert(file.end(), 8192, static_cast<uint8_t>(bank));
    ASSERT_TRUE(machine.LoadFile(dir.Write("headered.pce", file)));
    EXPECT_EQ(PceRomBankCount(), 32u);
    EXPECT_TRUE(PceIsPaused()); // loading does not resume
}

// A file is taken as whole 8-KB banks behind a header; one without a whole bank, or with more
// banks than the largest card, is refused with its size, and so is anything that is no regular
// file, at once (a pipe without a writer is never waited on).
TEST_F(Controller, RomFilesAreLoadedOrRefusedWithTheReason) {
    test::TestMachine machine;
    struct Case {
        size_t size;
        uint32_t banks; // 0: refused
        const char* reason;
    };
    const Case cases[] = {
        {0, 0, " is not a HuCard image: 0 bytes"},
        {100, 0, " is not a HuCard image: 100 bytes"},
        {8191, 0, " is not a HuCard image: 8191 bytes"},
        {8192, 1, ""},
        {8193, 1, ""},
        {320 * 8192 + 512, 320, ""},
        {321 * 8192, 0, " is too large for a HuCard image: 2629632 bytes (the largest card holds 2.5 MB)"},
    };
    for (const Case& c : cases) {
        Boxes.clear();
        std::string path = dir.Write("rom" + std::to_string(c.size), std::vector<uint8_t>(c.size, 0xEA));
        EXPECT_EQ(machine.LoadFile(path), c.banks > 0) << c.size;
        EXPECT_EQ(PceRomBankCount(), c.banks) << c.size;
        if (c.banks) {
            EXPECT_GE(machine.RunFrames(2), 0) << c.size;
            EXPECT_TRUE(Boxes.empty()) << c.size;
        } else {
            EXPECT_EQ(PceRomError(), path + c.reason);
            ASSERT_EQ(Boxes.size(), 1u) << c.size;
            EXPECT_EQ(Boxes[0], "Unable to Load ROM: " + path + " (" + path + c.reason + ")");
        }
    }

    std::string sparse = dir.Path("sparse.pce"); // 1 GB that takes no room
    ASSERT_EQ(truncate(dir.Write("sparse.pce", {}).c_str(), off_t{1} << 30), 0);
    std::string fifo = dir.Path("fifo.pce");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> refused[] = {
        {sparse,
         sparse + " is too large for a HuCard image: 1073741824 bytes (the largest card holds 2.5 MB)"},
        {fifo, "Cannot Open File for Reading: " + fifo + ": not a regular file"},
        {"/dev/zero", "Cannot Open File for Reading: /dev/zero: not a regular file"},
        {dir.Dir(), "Cannot Open File for Reading: " + dir.Dir() + ": not a regular file"},
    };
    for (const auto& [path, reason] : refused) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(machine.LoadFile(path)) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << path;
        EXPECT_FALSE(PceIsRomLoaded());
        EXPECT_EQ(PceRomError(), reason);
    }
}

// What an unprivileged user sees: a readable image loads beside it, the unreadable one is
// logged once, naming the file. 0 when all of it held, else the number of the first miss.
int LoadUnreadable(const std::string& readable, const std::string& locked) {
    test::TestMachine machine;
    if (!machine.LoadFile(readable)) return 1;
    if (machine.LoadFile(locked)) return 2;
    if (Boxes.size() != 1) return 3;
    if (Boxes[0] != "Unable to Load ROM: " + locked + " (Cannot Open File for Reading: " + locked +
                        ": Permission denied)")
        return 4;
    return PceIsRomLoaded() ? 5 : 0;
}

TEST_F(Controller, UnreadableFileIsLogged) {
    std::string readable = dir.Write("open.pce", Image(0xEA));
    std::string locked = dir.Write("locked.pce", Image(0xEA));
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(LoadUnreadable(readable, locked), 0);
        return;
    }
    // Root reads whatever the permissions say: the check runs in a child that has become nobody.
    constexpr uid_t Nobody = 65534;
    ASSERT_EQ(chmod(dir.Dir().c_str(), 0755), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(100);
        _exit(LoadUnreadable(readable, locked));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: the child could not drop its privileges";
}

TEST_F(Controller, MissingFileNamesItTwiceAndTheOldRomIsGone) {
    test::TestMachine machine;
    ASSERT_TRUE(machine.LoadFile(dir.Write("good.pce", LoopImage())));
    std::string missing = dir.Path("missing.pce");
    EXPECT_FALSE(machine.LoadFile(missing));
    EXPECT_FALSE(PceIsRomLoaded());
    EXPECT_EQ(PceRomFileName(), "");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "Unable to Load ROM: " + missing + " (Cannot Open File for Reading: " + missing +
                            ": No such file or directory)");
}

// After an unload, and after a load that failed, nothing the paging points at is the image
// that is gone (the address sanitizer watches these reads): every ROM bank shows the stand-in
// image and the pages the open bus, so the debugger's views read $FF.
TEST_F(Controller, UnloadLeavesThePagingOnSafeStorage) {
    test::TestMachine machine;
    std::vector<uint8_t> image = Image(0x42, 4);
    image[0] = 0x80; // BRA to itself
    image[1] = 0xFE;
    std::string file = dir.Write("gone.pce", image);
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a load refused" : "unloaded");
        ASSERT_TRUE(machine.LoadFile(file));
        ASSERT_GE(PceRunHere(CyclesPerFrame), CyclesPerFrame);
        if (refused)
            EXPECT_FALSE(machine.LoadFile(dir.Path("missing.pce")));
        else
            PceUnloadRom();
        ASSERT_FALSE(PceIsRomLoaded());
        for (int bank = 0; bank < 247; ++bank) {
            const uint8_t* storage = BankTable[bank].storage;
            ASSERT_EQ(std::count(storage, storage + CpuBankSize, 0xFF), CpuBankSize) << "bank " << bank;
        }
        for (uint16_t page = 0; page < 8; ++page)
            EXPECT_EQ(CpuDisassemble(static_cast<uint16_t>(page << 13)).bytes[0], 0xFF) << "page " << page;
    }
}

TEST_F(Controller, PauseResumeAndResetFollowTheHandshake) {
    test::TestMachine machine;
    PcePause(); // no ROM: nothing happens
    ASSERT_TRUE(machine.LoadFile(dir.Write("loop.pce", LoopImage())));
    PceResume();
    EXPECT_FALSE(PceIsPaused());
    PceResume(); // already running: nothing
    PcePause();
    PcePause(); // the second call must not wait for an acknowledgement
    EXPECT_TRUE(PceIsPaused());
    PceReset(); // a reset of a paused machine leaves it running
    EXPECT_FALSE(PceIsPaused());
    // Loading while running stops the machine and leaves the new image paused.
    ASSERT_TRUE(machine.LoadFile(dir.Write("loop2.pce", LoopImage())));
    EXPECT_TRUE(PceIsPaused());
    EXPECT_EQ(PceRomFileName(), dir.Path("loop2.pce"));
    PceResume();
}

TEST_F(Controller, ShutdownEndsARunningWorker) {
    {
        test::TestMachine machine;
        ASSERT_TRUE(machine.LoadFile(dir.Write("loop.pce", LoopImage())));
        PceResume();
    }
    EXPECT_FALSE(PceIsInitialised());
    EXPECT_FALSE(PceIsRomLoaded());
    PceShutdown(); // without PceInit: nothing
}

// A machine hours into play (a state saved then) runs on exactly: the clock does not wrap where
// the processor's 32-bit counter does, and the lines come where the state put them.
TEST_F(Controller, ClockRunsOnPastTheCounterWrap) {
    test::TestMachine machine;
    ASSERT_TRUE(machine.LoadFile(dir.Write("loop.pce", LoopImage())));
    std::vector<uint8_t> state = StateBytes();
    constexpr size_t ClockAt = StateFileSizeV3; // the clock's block: the clock, the next line
    const int64_t start = (int64_t{1} << 32) * 3 - 100, line = start + 7;
    std::memcpy(state.data() + ClockAt, &start, 8);
    std::memcpy(state.data() + ClockAt + 8, &line, 8);
    ASSERT_TRUE(PceLoadStateBytes(state)) << PceStateError();
    const int32_t frame = Vdc.FrameCounter;
    int64_t ran = machine.RunCycles(LinesPerFrame * int64_t{CyclesPerLine} + 100);
    EXPECT_GE(ran, CyclesPerFrame + 100);
    // The loop's BRA at the speed of power-on, the slow one: 16 cycles.
    EXPECT_LT(ran, CyclesPerFrame + 100 + 16) << "the first instruction boundary at or past the end";
    EXPECT_EQ(ClockNow(), start + ran);
    EXPECT_EQ(static_cast<uint32_t>(CycleCounter), static_cast<uint32_t>(start + ran));
    EXPECT_EQ(int32_t{Vdc.FrameCounter}, frame + 1) << "263 lines from the first one at `line`";
}

// Undefined opcodes stop the processor while one of these exists.
struct StopOnUndefinedOpcodes {
    StopOnUndefinedOpcodes() { CpuSetStopOnUndefined(true); }
    ~StopOnUndefinedOpcodes() { CpuSetStopOnUndefined(false); }
};

// Port writes and reads as a program makes them, done while the worker is parked.
struct PortValue {
    uint16_t port;
    uint8_t value;
};
void WritePorts(std::initializer_list<PortValue> writes) {
    for (PortValue w : writes)
        IoPage.write[w.port](w.value);
}

TEST_F(Controller, ResetResetsEveryDevice) {
    test::TestMachine machine;
    ASSERT_TRUE(machine.LoadFile(dir.Write("loop.pce", LoopImage())));
    WritePorts({{0x0C00, 5},
                {0x0C01, 1},    // timer: reload 5, started
                {0x1402, 0x06}, // both requests masked
                {0x0402, 0x10},
                {0x0403, 0},
                {0x0404, 0xFF},
                {0x0405, 1}, // colour 16 = $1FF
                {0x0800, 2},
                {0x0801, 0xEE},
                {0x0804, 0x9F}}); // sound: channel 2 on
    struct Check {
        const char* what;
        uint16_t port;
        uint8_t before, after;
    };
    const Check checks[] = {{"timer count", 0x0C00, 5, 127},
                            {"timer enable", 0x0C01, 1, 0},
                            {"interrupt mask", 0x1402, 0x06, 0},
                            {"sound channel", 0x0800, 2, 0},
                            {"sound balance", 0x0801, 0xEE, 0}};
    for (const Check& c : checks)
        ASSERT_EQ(IoPage.read[c.port](), c.before) << c.what;
    PceReset();
    PcePause();
    for (const Check& c : checks)
        EXPECT_EQ(IoPage.read[c.port](), c.after) << c.what;
    WritePorts({{0x0800, 2}, {0x0402, 0x10}, {0x0403, 0}});
    EXPECT_EQ(IoPage.read[0x0804](), 0) << "sound channel 2 control";
    EXPECT_EQ(IoPage.read[0x0404]() | IoPage.read[0x0405]() << 8, 0) << "colour 16";
}

// The window's pause and resume: the worker stops and starts, and so does the sound: emulated
// time reaches the sound device while running, all of it by the pause, none while paused.
TEST_F(Controller, PauseStopsTheSoundAndResumeRestartsIt) {
    test::FakeSoundDevice sound;
    test::TestMachine machine(&sound);
    ASSERT_TRUE(machine.LoadFile(dir.Write("loop.pce", LoopImage())));
    WritePorts({{0x0800, 1}, {0x0801, 0xFF}, {0x0802, 254}, {0x0805, 0xFF}, {0x0804, 0x9F}});
    ASSERT_EQ(sound.log.back(), "1 control 9f");
    uint64_t rendered = 0;
    for (int round = 0; round < 2; ++round) {
        PceResume();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // lets the worker run
        PcePause();
        ASSERT_FALSE(sound.advanced.empty());
        EXPECT_GT(sound.advanced.back(), rendered) << round;
        rendered = sound.advanced.back();
        EXPECT_EQ(rendered, SoundNow()) << round; // the pause rendered up to where it stopped
        size_t calls = sound.advanced.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(sound.advanced.size(), calls) << round;
    }
}

// A program of undefined opcodes breaks at every instruction, so pause requests meet breaks in
// the same slice over and over: neither side may wait for the other forever.
TEST_F(Controller, PauseRequestsMeetingBreaksNeverHang) {
    StopOnUndefinedOpcodes stop;
    test::TestMachine machine;
    ASSERT_TRUE(machine.LoadFile(dir.Write("break.pce", Image(0x33))));
    for (int i = 0; i < 2000; ++i) {
        PceResume();
        if (i % 3) std::this_thread::yield();
        PcePause();
        ASSERT_TRUE(PceIsPaused());
        if (i % 500 == 499) PceReset(); // keep the program counter inside the opcodes
        PcePause();
    }
    EXPECT_GT(target.stopped.load(), 0);
}

// Every path that unloads a running machine meets breaks the same way: a load over it (from a
// file or from memory), an unload, a shut-down (closing the window). A break landing between
// seeing the machine run and claiming the stop would park the worker unacknowledged and leave
// the unloading thread waiting for ever; the watchdog turns such a hang into a failure.
TEST_F(Controller, UnloadsMeetingBreaksNeverHang) {
    StopOnUndefinedOpcodes stop;
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            std::fprintf(stderr, "an unload waited for ever on a worker that had broken\n");
            std::abort();
        }
    });
    const std::vector<uint8_t> image = Image(0x33);
    std::string file = dir.Write("break.pce", image);
    auto spin = [](int i) { // a little longer each time, so that breaks land everywhere
        for (int n = 0; n < i % 64; ++n)
            std::atomic_signal_fence(std::memory_order_seq_cst);
    };
    for (int round = 0; round < 4; ++round) {
        test::TestMachine machine;
        ASSERT_TRUE(machine.LoadFile(file));
        for (int i = 0; i < 10000; ++i) {
            PceResume();
            spin(i);
            switch (round) {
            case 0: ASSERT_TRUE(PceLoadRom(file)); break;
            case 1: ASSERT_TRUE(PceLoadRomImage(image, file)); break;
            case 2:
                PceUnloadRom();
                ASSERT_TRUE(PceLoadRom(file));
                break;
            case 3:
                PceShutdown();
                PceInit();
                ASSERT_TRUE(PceLoadRom(file));
                break;
            }
        }
    }
    done = true;
    watchdog.join();
    EXPECT_GT(target.stopped.load(), 0) << "the program should have broken now and then";
}

TEST_F(Controller, BreakStopsTheMachineAndIsReported) {
    StopOnUndefinedOpcodes stop;
    test::TestMachine machine;
    ASSERT_TRUE(machine.LoadFile(dir.Write("break.pce", Image(0x33))));
    PceResume();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target.stopped.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(target.stopped.load(), 1);
    EXPECT_TRUE(PceIsPaused());
    EXPECT_EQ(LastBadOpcode, 0x33u);
    PceResume(); // restarts at once at the next byte, which breaks again
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target.stopped.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(target.stopped.load(), 2);
}

} // namespace
} // namespace tessel

namespace tessel {
namespace {

// A process that exits with the machine running (the toolkit calls exit when the display server
// goes away) ends with its own exit status, not with a thread still joinable at exit.
TEST(ControllerDeathTest, ExitWhileRunningEndsCleanly) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            test::TestMachine machine;
            if (!machine.Load("state_busy")) std::exit(1);
            PceResume();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
} // namespace tessel
