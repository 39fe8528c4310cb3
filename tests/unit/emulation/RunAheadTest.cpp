// Run-ahead: the picture comes from frames run ahead with the input of the last one, while what
// the machine really runs, plays, records and keeps for rewind is what it runs without.
#include "emulation/RunAhead.h"
#include "cpu/CPU.h"
#include "debug/Debugger.h"
#include "debug/Symbols.h"
#include "emulation/InputRecorder.h"
#include "emulation/PCE.h"
#include "emulation/Rewind.h"
#include "emulation/StateFile.h"
#include "support/Machine.h"
#include "support/RecordedSound.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tessel::test {
namespace {

constexpr int Frames = 200;
constexpr int InputFrom = 100; // the script's last change: from here on the input stays

struct Timeline {
    std::vector<std::string> shown; // the picture after each frame
    std::vector<uint8_t> state, sound, rewound;
    std::string script;
    size_t rewindFrames = 0;
};

// The demo with the pad pressed and let go, recorded, kept for rewind and heard.
Timeline Play(int runAhead) {
    RecordedSound sound(10);
    TestMachine machine(&sound);
    std::string error;
    EXPECT_TRUE(machine.input.LoadText("30 right\n60 i\n80 left up\n100 down\n", "script", error)) << error;
    EXPECT_TRUE(machine.Load("demo"));
    PceSetRunAhead(runAhead);
    TRewindBuffer buffer(64u << 20);
    RewindCapture(&buffer);
    TInputRecorder recorder;
    recorder.Start("demo");
    Timeline timeline;
    for (int frame = 0; frame < Frames; ++frame) {
        machine.RunFrames(1);
        timeline.shown.push_back(machine.FrameHash());
    }
    recorder.Stop();
    RewindCapture(nullptr);
    PceSetRunAhead(0);
    timeline.state = StateBytes();
    timeline.sound = sound.samples;
    timeline.rewound = buffer.Newest();
    timeline.rewindFrames = buffer.Frames();
    timeline.script = recorder.Script();
    return timeline;
}

TEST(RunAhead, ShowsTheFrameAheadAndRunsTheSameMachine) {
    const Timeline plain = Play(0);
    ASSERT_FALSE(plain.sound.empty());
    for (int ahead = 1; ahead <= RunAheadMax; ++ahead) {
        SCOPED_TRACE(ahead);
        const Timeline timeline = Play(ahead);
        EXPECT_EQ(timeline.state, plain.state) << "the machine ran as without";
        EXPECT_EQ(timeline.sound, plain.sound) << "only the real frames are heard";
        EXPECT_EQ(timeline.script, plain.script) << "only the real frames' input is recorded";
        EXPECT_EQ(timeline.rewindFrames, size_t{Frames}) << "only the real frames are kept";
        EXPECT_EQ(timeline.rewound, plain.rewound);
        // Once the input stays as it is, frame n shows what frame n + ahead shows without.
        for (int frame = InputFrom; frame + ahead < Frames; ++frame)
            ASSERT_EQ(timeline.shown[size_t(frame)], plain.shown[size_t(frame + ahead)]) << "frame " << frame;
    }
}

TEST(RunAhead, TakesZeroToFourFrames) {
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {3, 3}, {4, 4}, {5, 4}, {100, 4}};
    for (auto [asked, taken] : cases) {
        PceSetRunAhead(asked);
        EXPECT_EQ(PceRunAhead(), taken) << asked;
    }
    PceSetRunAhead(0);
}

// The cycles of the first stops at the video interrupt's handler.
std::vector<int64_t> StopsAtTheHandler(int runAhead) {
    TestMachine machine;
    EXPECT_TRUE(machine.Load("ram_counter"));
    TSymbolTable symbols;
    std::string error;
    EXPECT_TRUE(symbols.Load(std::string(TESSEL_ROM_DIR) + "/ram_counter.lbl", error)) << error;
    const TSymbol* handler = symbols.Find("vdc_irq");
    if (!handler) return {};
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, handler->address, handler->address});
    PceSetRunAhead(runAhead);
    std::vector<int64_t> stops;
    for (int i = 0; i < 4; ++i) {
        const uint32_t count = DebugLastStop().count;
        EXPECT_EQ(machine.RunFrames(3), -1) << "stopped at the breakpoint";
        EXPECT_EQ(DebugLastStop().count, count + 1) << "one stop, the real frame's";
        stops.push_back(CpuCycles);
    }
    DebugStepInto();
    EXPECT_TRUE(RunAheadShowsReal()) << "nothing runs ahead while the debugger steps";
    machine.RunFrames(1);
    EXPECT_EQ(DebugLastStop().reason, StopReason::Step);
    EXPECT_EQ(RunAheadShowsReal(), runAhead == 0) << "the step is over";
    DebugClearBreakpoints();
    PceSetRunAhead(0);
    return stops;
}

TEST(RunAhead, BreakpointsFireOnlyInTheRealFrames) {
    const std::vector<int64_t> plain = StopsAtTheHandler(0);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(StopsAtTheHandler(2), plain);
}

// A pause asked for while frames run ahead still parks the machine at a real frame.
TEST(RunAhead, TheWorkerPausesInTheRealTimeline) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("demo"));
    PceSetRunAhead(RunAheadMax);
    TInputRecorder recorder;
    recorder.Start("demo");
    const int32_t first = Vdc.FrameCounter;
    for (int round = 0; round < 5; ++round) {
        PceResume();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PcePause();
        EXPECT_EQ(Vdc.FrameCounter - first, recorder.Frames()) << "one frame counted for each poll";
    }
    EXPECT_GT(recorder.Frames(), 0);
    recorder.Stop();
    PceSetRunAhead(0);
}

} // namespace
} // namespace tessel::test
