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

#include <atomic>
#include <chrono>
#include <map>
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

// The picture after each frame of the scrolling program (one that differs in every frame), by
// the frame count at the frame's end, run without run-ahead.
std::map<int32_t, std::string> PlainPictures(int frames) {
    TestMachine machine;
    EXPECT_TRUE(machine.Load("frame_scroll"));
    std::map<int32_t, std::string> pictures;
    struct TSeen {
        TestMachine& machine;
        std::map<int32_t, std::string>& pictures;
    } seen{machine, pictures};
    auto keep = [](void* context) {
        auto& s = *static_cast<TSeen*>(context);
        const int32_t frame = Vdc.FrameCounter; // a copy: the field is packed
        s.pictures[frame] = s.machine.FrameHash();
    };
    EXPECT_TRUE(PceAddFrameObserver(keep, &seen));
    machine.RunFrames(frames);
    PceRemoveFrameObserver(keep, &seen);
    return pictures;
}

// The machine's clock, which when armed holds the worker in a real frame's pacing wait until a
// pause has been asked for: the pause then always meets the frame before its frames run ahead.
class PauseInThePacingWait final : public Clock {
  public:
    explicit PauseInThePacingWait(VirtualClock& clock) : clock_(clock) {}
    int64_t Counter() override { return clock_.Counter(); }
    int64_t Frequency() override { return clock_.Frequency(); }
    uint32_t TickMs() override { return clock_.TickMs(); }
    void SleepUntil(int64_t count) override {
        if (armed.exchange(false)) {
            waiting = true;
            while (!PceIsPaused())
                std::this_thread::yield();
        }
        clock_.SleepUntil(count);
    }
    std::atomic<bool> armed{false}, waiting{false};

  private:
    VirtualClock& clock_;
};

// Paused in the wait, the worker still runs that frame's frames ahead: the window shows the
// frame run ahead of the frame it stands at, not the one run ahead of the frame before.
TEST(RunAhead, APauseInThePacingWaitShowsTheFrameRunAhead) {
    const std::map<int32_t, std::string> plain = PlainPictures(60);
    for (int ahead = 1; ahead <= RunAheadMax; ++ahead) {
        SCOPED_TRACE(ahead);
        TestMachine machine;
        PauseInThePacingWait clock(machine.clock);
        Host().clock = &clock;
        ASSERT_TRUE(machine.Load("frame_scroll"));
        PceSetRunAhead(ahead);
        for (int round = 0; round < 6; ++round) {
            clock.armed = true;
            PceResume();
            while (!clock.waiting)
                std::this_thread::yield();
            clock.waiting = false;
            PcePause();
            const auto expected = plain.find(Vdc.FrameCounter + ahead);
            ASSERT_NE(expected, plain.end()) << "frame " << Vdc.FrameCounter;
            EXPECT_EQ(machine.FrameHash(), expected->second)
                << "round " << round << ", frame " << Vdc.FrameCounter;
        }
        PceSetRunAhead(0);
    }
}

} // namespace
} // namespace tessel::test
