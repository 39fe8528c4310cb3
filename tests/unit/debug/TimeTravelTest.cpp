// Stepping back on a whole machine running a test program: each way back lands on the very
// machine state (every save-state byte) and cycle it had at that moment, found again by running
// forward from the frame snapshots.
#include "debug/TimeTravel.h"
#include "cpu/CPU.h"
#include "debug/DebugInfo.h"
#include "debug/Debugger.h"
#include "emulation/StateFile.h"
#include "io/Clock.h"
#include "support/Machine.h"
#include "support/SourceLines.h"

#include <gtest/gtest.h>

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
    while (travel_.BackFrame()) { // nothing is kept from before the start
    }
    EXPECT_LT(ClockNow() - travel_.Oldest(), 119665);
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

} // namespace
} // namespace tessel::test
