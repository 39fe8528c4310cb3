// Stepping back on a whole machine running a test program: each way back lands on the very
// machine state (every save-state byte) and cycle it had at that moment, found again by running
// forward from the frame snapshots.
#include "debug/TimeTravel.h"
#include "cpu/CPU.h"
#include "debug/DebugInfo.h"
#include "debug/Debugger.h"
#include "emulation/Cheats.h"
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "io/Clock.h"
#include "support/Machine.h"
#include "support/SourceLines.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessel::test {
namespace {

class TimeTravelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine_.Load("debug_steps"));
        ASSERT_TRUE(LoadProgramDebugInfo(info_, "debug_steps"));
        DebugSetSymbols(&info_.Symbols());
        DebugTrackCalls(true);
        DebugForgetStop();
        travel_.Start();
    }
    void TearDown() override {
        travel_.Stop();
        DebugClearBreakpoints();
        DebugCancelStep();
        DebugTrackCalls(false);
        DebugSetSymbols(nullptr);
    }
    uint16_t At(const char* label) const { return info_.Symbols().Find(label)->address; }
    // Runs to a cycle, stopping before the instruction there; the machine as it then is.
    std::vector<uint8_t> RunToCycle(int64_t cycle) {
        DebugRunToCycle(cycle);
        EXPECT_LT(machine_.RunCycles(cycle - ClockNow() + 64), 0);
        return StateBytes();
    }
    void RunToBreakpointAt(uint16_t address) {
        DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, address, 0});
        EXPECT_LT(machine_.RunFrames(3), 0);
        DebugClearBreakpoints();
    }

    TestMachine machine_;
    TDebugInfo info_;
    TTimeTravel travel_;
};

TEST_F(TimeTravelTest, BackOneInstructionAndOneFrameGiveTheMachineAsItWas) {
    // Three frames on, the moment to come back to.
    std::vector<uint8_t> earlier = RunToCycle(3 * 119665 + 1000);
    int64_t then = ClockNow();
    std::vector<TCallFrame> calls = DebugCallStack();
    DebugStepInto();
    EXPECT_LT(machine_.RunFrames(1), 0);
    ASSERT_TRUE(travel_.BackInstruction());
    EXPECT_EQ(ClockNow(), then);
    EXPECT_EQ(StateBytes(), earlier);
    EXPECT_EQ(DebugCallStack(), calls);

    // A frame later, and back: the first instruction boundary at or after the same point of the
    // frame before, as a run from power-on reaches it.
    RunToCycle(then + 119665);
    int64_t ahead = ClockNow();
    ASSERT_TRUE(travel_.BackFrame());
    int64_t back = ClockNow();
    EXPECT_GE(back, ahead - 119665);
    EXPECT_LT(back, ahead - 119665 + 16);
    std::vector<uint8_t> landed = StateBytes();
    // Nothing is kept from before the start, and before the first frame's end no picture was
    // shown: back into the first frame whose picture the history holds, not past it.
    while (travel_.BackFrame()) {
    }
    EXPECT_EQ(int32_t{Vdc.FrameCounter}, 1); // a copy: the field is packed
    EXPECT_LT(ClockNow() - travel_.Oldest(), 2 * 119665);
    travel_.Stop();
    ASSERT_TRUE(machine_.Load("debug_steps"));
    DebugForgetStop();
    EXPECT_EQ(RunToCycle(back), landed);
}

TEST_F(TimeTravelTest, BackToAWriteAndToTheLastBreakpointHit) {
    RunToBreakpointAt(At("after_call"));
    std::vector<uint8_t> atFirstHit = StateBytes();
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, At("after_call"), 0});
    EXPECT_LT(machine_.RunFrames(1), 0); // round the loop to the next hit
    EXPECT_NE(StateBytes(), atFirstHit);
    ASSERT_TRUE(travel_.BackToBreakpoint());
    EXPECT_EQ(StateBytes(), atFirstHit);
    EXPECT_EQ(DebugBreakpoints().size(), 1u); // the breakpoints are as they were
    // No hit before the first: back to the oldest moment kept, and false.
    EXPECT_FALSE(travel_.BackToBreakpoint());
    EXPECT_EQ(ClockNow(), travel_.Oldest());
    DebugClearBreakpoints();

    RunToBreakpointAt(At("main_loop"));
    RunToBreakpointAt(At("main_loop")); // once round: counter was written
    ASSERT_TRUE(travel_.BackToWrite(0x2000));
    EXPECT_EQ(CpuGetRegisters().pc, At("after_call") + 9); // inc counter
}

TEST_F(TimeTravelTest, BackOneLineGoesToTheLineBeforeAtTheSameDepth) {
    RunToBreakpointAt(At("after_call"));
    // The line before `sta $2300` at this depth is `jsr outer`, not the subroutine's last line.
    std::optional<TSourceLine> here = info_.SourceLineAt(CpuGetRegisters().pc);
    ASSERT_TRUE(travel_.BackLine(info_));
    EXPECT_EQ(CpuGetRegisters().pc, At("main_loop") + 2);
    ASSERT_TRUE(here);
    EXPECT_EQ(info_.SourceLineAt(CpuGetRegisters().pc)->line, here->line - 2); // after_call: between
}

// The instructions as they ran, each with the machine's cycle and registers before it.
struct TRan {
    int64_t cycle;
    TCpuRegisters registers;
};
void Record(const TCpuView& view, void* trace) {
    static_cast<std::vector<TRan>*>(trace)->push_back(
        {view.cycle, {view.pc, view.a, view.x, view.y, view.s, view.p}});
}
void ExpectAsBefore(const TRan& ran) {
    TCpuRegisters now = CpuGetRegisters();
    EXPECT_EQ(ClockNow(), ran.cycle);
    EXPECT_EQ(now.pc, ran.registers.pc);
    EXPECT_EQ(now.a, ran.registers.a);
    EXPECT_EQ(now.x, ran.registers.x);
    EXPECT_EQ(now.y, ran.registers.y);
    EXPECT_EQ(now.s, ran.registers.s);
    EXPECT_EQ(now.p, ran.registers.p);
}

TEST(TimeTravelInterruptTest, BackFromAHandlersFirstInstructionToTheOneTheInterruptFollowed) {
    TestMachine machine;
    TDebugInfo info;
    ASSERT_TRUE(machine.Load("frame_scroll"));
    ASSERT_TRUE(LoadProgramDebugInfo(info, "frame_scroll"));
    DebugTrackCalls(true);
    DebugForgetStop();
    TTimeTravel travel;
    travel.Start();
    std::vector<TRan> trace;
    DebugObserveInstructions(Record, &trace);
    TBreakpoint handler{BreakKind::Execute, MemorySpace::Logical, info.Symbols().Find("vdc_irq")->address, 0};
    handler.hits = 4; // a few frames in
    DebugAddBreakpoint(handler);
    EXPECT_LT(machine.RunFrames(4), 0);
    DebugClearBreakpoints();
    DebugObserveInstructions(nullptr, nullptr);
    ASSERT_GE(trace.size(), 2u);
    const int64_t entered = ClockNow();
    const TRan interrupted = trace.back(); // the main loop's branch
    const TRan before = trace[trace.size() - 2];

    // Kept where that branch ended, the request pending (the window opened on a pause there, or
    // a frame's end): the instruction before the handler lies before that snapshot.
    ASSERT_TRUE(travel.BackInstruction());
    ExpectAsBefore(interrupted);
    const int64_t branchEnd = entered - 8; // the interrupt's entry takes 8 cycles
    EXPECT_EQ(machine.RunCycles(branchEnd - ClockNow()), branchEnd - interrupted.cycle);
    travel.KeepNow();
    DebugStepInto();
    EXPECT_LT(machine.RunFrames(1), 0);
    EXPECT_EQ(ClockNow(), entered);
    ASSERT_TRUE(travel.BackInstruction());
    ExpectAsBefore(interrupted);
    ASSERT_TRUE(travel.BackInstruction());
    ExpectAsBefore(before);

    // On into the handler and back out of it, one instruction at a time.
    std::vector<TRan> forward;
    DebugObserveInstructions(Record, &forward);
    for (int i = 0; i < 5; ++i) {
        DebugStepInto();
        EXPECT_LT(machine.RunFrames(1), 0);
    }
    DebugObserveInstructions(nullptr, nullptr);
    ASSERT_EQ(forward.size(), 5u);
    EXPECT_EQ(forward[2].cycle, entered);
    for (size_t i = forward.size(); i-- > 0;) {
        ASSERT_TRUE(travel.BackInstruction());
        ExpectAsBefore(forward[i]);
    }
    travel.Stop();
    DebugTrackCalls(false);
}

// Runs to a cycle (the first instruction boundary at or after it); the picture presented then.
std::string PictureAt(TestMachine& machine, int64_t cycle) {
    DebugRunToCycle(cycle);
    EXPECT_LT(machine.RunCycles(cycle - ClockNow() + 64), 0);
    return machine.FrameHash();
}

TEST(TimeTravelFrameTest, BackAFrameShowsThatFramesWholePictureOrStaysPut) {
    constexpr int64_t Frame = 119665;
    const int64_t begun = Frame + Frame / 2; // the history begins in the middle of a frame
    const int64_t first = begun + Frame + 23, second = first + Frame;
    TestMachine machine;
    ASSERT_TRUE(machine.Load("frame_scroll"));
    DebugForgetStop();
    // The pictures a run from power-on presents at those moments (each frame's differs).
    const std::string atFirst = PictureAt(machine, first), atSecond = PictureAt(machine, second);
    ASSERT_NE(atFirst, atSecond);

    ASSERT_TRUE(machine.Load("frame_scroll"));
    DebugForgetStop();
    PictureAt(machine, begun);
    TTimeTravel travel;
    travel.Start();
    // The picture shown a frame before this was begun before the history: it cannot be drawn
    // again whole, so the step is refused.
    PictureAt(machine, first + Frame);
    const int64_t now = ClockNow();
    const std::string shown = machine.FrameHash();
    EXPECT_FALSE(travel.BackFrame());
    EXPECT_EQ(ClockNow(), now);
    EXPECT_EQ(machine.FrameHash(), shown);
    // A frame on, the frame before lies wholly inside the history.
    PictureAt(machine, second + Frame);
    ASSERT_TRUE(travel.BackFrame());
    EXPECT_LT(ClockNow() - second, 16);
    EXPECT_EQ(machine.FrameHash(), atSecond);
    travel.Stop();
}

TEST_F(TimeTravelTest, ALoadedStateOrAResetStartsTheHistoryAndTheCallsAfresh) {
    std::vector<uint8_t> early = RunToCycle(119665 + 1000);
    for (int reset = 0; reset < 2; ++reset) {
        RunToCycle(ClockNow() + 2 * 119665); // a few frames kept
        RunToBreakpointAt(At("inner"));      // two calls deep
        ASSERT_EQ(DebugCallStack().size(), 2u);
        ASSERT_GE(travel_.Snapshots(), 2u);
        if (reset)
            PceResetHere();
        else
            ASSERT_TRUE(PceLoadStateBytes(early));
        // Nothing of the timeline left behind is replayed: no way back from the moment taken up.
        EXPECT_TRUE(DebugCallStack().empty());
        EXPECT_EQ(travel_.Oldest(), -1);
        int64_t loaded = ClockNow();
        EXPECT_FALSE(travel_.BackInstruction());
        EXPECT_FALSE(travel_.BackFrame());
        EXPECT_EQ(ClockNow(), loaded);
        EXPECT_EQ(travel_.Oldest(), loaded);

        // The new history goes back within itself, as from a start.
        std::vector<uint8_t> then = RunToCycle(loaded + 2 * 119665 + 500);
        int64_t at = ClockNow();
        DebugStepInto();
        EXPECT_LT(machine_.RunFrames(1), 0);
        ASSERT_TRUE(travel_.BackInstruction());
        EXPECT_EQ(ClockNow(), at);
        EXPECT_EQ(StateBytes(), then);
        while (travel_.BackFrame()) {
        }
        EXPECT_GE(ClockNow(), loaded);
    }
}

// A change made from outside while paused is not in any snapshot before it, and a rerun from
// one would not make it: the history starts again where it was made, the calls taken before it
// still stand.
TEST_F(TimeTravelTest, AChangeFromOutsideStartsTheHistoryThere) {
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"memory written",
         [] {
             RamBanks.work[0x1000] ^= 0xFF;
             PceChangedFromOutside();
         }},
        {"cheat set",
         [] {
             PceSetCheats({{0x1F1001, 0x5A, -1}});
         }},
        {"region", [] { PceSetRegion(PceRegion() == Region::Tg16 ? Region::Pce : Region::Tg16); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        RunToCycle(ClockNow() + 2 * 119665); // a few frames kept
        RunToBreakpointAt(At("inner"));
        const std::vector<TCallFrame> calls = DebugCallStack();
        ASSERT_EQ(calls.size(), 2u);
        ASSERT_GE(travel_.Snapshots(), 2u);
        change();
        const int64_t changed = ClockNow();
        const std::vector<uint8_t> after = StateBytes();
        EXPECT_EQ(travel_.Oldest(), -1);
        EXPECT_FALSE(travel_.BackInstruction());
        EXPECT_FALSE(travel_.BackFrame());
        EXPECT_EQ(ClockNow(), changed);
        EXPECT_EQ(StateBytes(), after);
        EXPECT_EQ(DebugCallStack(), calls);

        // Kept at once by the one who changed it: a step back from later lands on it as changed.
        travel_.KeepNow();
        DebugStepInto();
        EXPECT_LT(machine_.RunFrames(1), 0);
        ASSERT_TRUE(travel_.BackInstruction());
        EXPECT_EQ(ClockNow(), changed);
        EXPECT_EQ(StateBytes(), after);
        RunToCycle(changed + 2 * 119665);
        while (travel_.BackFrame()) {
        }
        EXPECT_GE(ClockNow(), changed);
    }
    PceSetCheats({});
    PceSetRegion(Region::Auto);
}

} // namespace
} // namespace tessel::test
