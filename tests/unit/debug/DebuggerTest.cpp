// The debugger's core on a whole machine running a test program: every breakpoint kind, stepping
// into, over and out of calls, run to cursor, and the breakpoints' text form. Places in the
// program are found through its label file, as a user finds them.
#include "debug/Debugger.h"
#include "cpu/CPU.h"
#include "debug/Symbols.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tessel::test {
namespace {

class DebuggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(symbols_.Load(std::string(TESSEL_ROM_DIR) + "/debug_steps.lbl", error)) << error;
        ASSERT_TRUE(machine_.Load("debug_steps"));
    }
    void TearDown() override {
        DebugClearBreakpoints();
        DebugCancelStep();
    }
    uint16_t At(const char* label) const {
        const TSymbol* symbol = symbols_.Find(label);
        EXPECT_NE(symbol, nullptr) << label;
        return symbol ? symbol->address : 0;
    }
    // Runs until the debugger stops the machine (a few frames at most); the program counter then.
    int RunToStop() {
        if (machine_.RunFrames(5) >= 0) return -1;
        EXPECT_NE(DebugLastStop().reason, StopReason::None);
        EXPECT_EQ(DebugLastStop().pc, CpuGetRegisters().pc);
        return CpuGetRegisters().pc;
    }

    TSymbolTable symbols_;
    TestMachine machine_;
};

TEST_F(DebuggerTest, ExecutionBreakpointStopsBeforeTheInstructionEveryTimeItIsReached) {
    int index = DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, At("after_call"), 0});
    ASSERT_EQ(RunToStop(), At("after_call"));
    EXPECT_EQ(DebugLastStop().reason, StopReason::Breakpoint);
    EXPECT_EQ(DebugLastStop().breakpoint, index);
    uint8_t counter = WorkRam[0];
    // Going on runs the instruction it stopped before, and the loop comes round to it again.
    ASSERT_EQ(RunToStop(), At("after_call"));
    EXPECT_EQ(WorkRam[0], static_cast<uint8_t>(counter + 1));

    DebugEnableBreakpoint(index, false);
    EXPECT_GE(machine_.RunFrames(3), 0);
}

TEST_F(DebuggerTest, ExecutionBreakpointWithABankStopsOnlyWhileThatBankIsMapped) {
    // The program runs in image bank 0 at $E000.
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, At("after_call"), 0, 0x01});
    EXPECT_GE(machine_.RunFrames(3), 0);
    DebugClearBreakpoints();
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, At("after_call"), 0, 0x00});
    EXPECT_EQ(RunToStop(), At("after_call"));
}

TEST_F(DebuggerTest, MemoryAndPortBreakpointsStopAtTheInstructionThatMakesTheAccess) {
    const uint16_t after = At("after_call");
    const struct {
        TBreakpoint breakpoint;
        int pc;
        uint16_t address;
    } cases[] = {
        {{BreakKind::Write, MemorySpace::Logical, 0x2300, 0x2300}, after, 0x2300},     // sta $2300
        {{BreakKind::Write, MemorySpace::WorkRam, 0x02F0, 0x030F}, after, 0x0300},     // the same byte
        {{BreakKind::Read, MemorySpace::Logical, 0x2301, 0x2301}, after + 3, 0x2301},  // lda $2301
        {{BreakKind::Read, MemorySpace::WorkRam, 0x0301, 0x0301}, after + 3, 0x0301},  //
        {{BreakKind::Port, MemorySpace::Logical, 0x1000, 0x13FF}, after + 6, 0x1000},  // sta a:JOYPAD
        {{BreakKind::Write, MemorySpace::Logical, 0x2000, 0x2000}, after + 9, 0x2000}, // inc counter
        {{BreakKind::Read, MemorySpace::WorkRam, 0x0000, 0x0000}, after + 9, 0x0000},  // its read
        {{BreakKind::Write, MemorySpace::WorkRam, 0x01FF, 0x01FF}, At("main_loop") + 2, 0x01FF}, // jsr's push
        {{BreakKind::Read, MemorySpace::Logical, 0x2100, 0x21FF}, At("inner") + 1, 0x21FB},      // rts pulls
        {{BreakKind::Read, MemorySpace::Logical, 0x21FD, 0x21FD}, At("in_outer"), 0x21FD},       // pla
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(machine_.Load("debug_steps"));
        DebugClearBreakpoints();
        DebugAddBreakpoint(c.breakpoint);
        EXPECT_EQ(RunToStop(), c.pc) << BreakpointText(c.breakpoint);
        EXPECT_EQ(DebugLastStop().address, c.address) << BreakpointText(c.breakpoint);
    }
    // A read breakpoint is not met by a write, nor a write one by a read.
    ASSERT_TRUE(machine_.Load("debug_steps"));
    DebugClearBreakpoints();
    DebugAddBreakpoint({BreakKind::Read, MemorySpace::Logical, 0x2300, 0x2300});
    DebugAddBreakpoint({BreakKind::Write, MemorySpace::Logical, 0x2301, 0x2301});
    EXPECT_GE(machine_.RunFrames(3), 0);
}

TEST_F(DebuggerTest, AStoreStopTellsTheValueItWillWrite) {
    DebugAddBreakpoint({BreakKind::Write, MemorySpace::Logical, 0x2300, 0x2300});
    ASSERT_EQ(RunToStop(), At("after_call"));
    EXPECT_EQ(DebugLastStop().value, 0x12);
    EXPECT_NE(WorkRam[0x300], 0x12); // not yet written
    DebugClearBreakpoints();
    DebugStepInto();
    ASSERT_EQ(RunToStop(), At("after_call") + 3);
    EXPECT_EQ(WorkRam[0x300], 0x12);
}

TEST_F(DebuggerTest, InterruptAndUndefinedOpcodeBreakpoints) {
    DebugAddBreakpoint({BreakKind::Interrupt});
    ASSERT_EQ(RunToStop(), At("timer_irq"));
    EXPECT_EQ(WorkRam[2], 0); // ticks: the handler has not run yet

    DebugClearBreakpoints();
    DebugAddBreakpoint({BreakKind::Undefined});
    EXPECT_GE(machine_.RunFrames(2), 0); // the undefined opcode is not reached yet
    WorkRam[1] = 1;                      // go_bad
    EXPECT_EQ(RunToStop(), At("bad"));
}

TEST_F(DebuggerTest, SteppingIntoOverAndOutOfCalls) {
    const uint16_t call = At("main_loop") + 2; // jsr outer
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, call});
    ASSERT_EQ(RunToStop(), call);
    DebugClearBreakpoints();
    uint8_t x = CpuGetRegisters().x;

    DebugStepInto();
    EXPECT_EQ(RunToStop(), At("outer"));
    EXPECT_EQ(DebugLastStop().reason, StopReason::Step);
    DebugStepOver(); // pha: not a call, one instruction
    EXPECT_EQ(RunToStop(), At("outer") + 1);
    DebugStepOver(); // jsr inner: runs all of inner
    EXPECT_EQ(RunToStop(), At("in_outer"));
    EXPECT_EQ(CpuGetRegisters().x, static_cast<uint8_t>(x + 1));
    DebugStepOut(); // pla, rts
    EXPECT_EQ(RunToStop(), At("after_call"));

    DebugRunTo(At("inner"));
    EXPECT_EQ(RunToStop(), At("inner"));
    DebugStepOut(); // out of inner into the middle of outer
    EXPECT_EQ(RunToStop(), At("in_outer"));

    // Stepping over the call from its own address returns to the instruction after it.
    DebugRunTo(call);
    ASSERT_EQ(RunToStop(), call);
    DebugStepOver();
    EXPECT_EQ(RunToStop(), At("after_call"));

    // A finished step leaves nothing behind: the machine runs on.
    EXPECT_GE(machine_.RunFrames(3), 0);
}

TEST_F(DebuggerTest, ConditionsAndHitCountsChooseWhichMeetingsStop) {
    // inner runs `inx` once per round of the main loop, so X counts the rounds.
    const uint16_t inner = At("inner");
    const struct {
        const char* condition;
        uint32_t hits;
        bool everyNth;
        std::vector<int> stopsAtRound; // round 0 is the first time inner runs
    } cases[] = {
        {"", 0, false, {0, 1, 2}},
        {"", 3, false, {2, 3, 4}},
        {"", 2, true, {1, 3, 5}},
        {"(x & 3) == 0", 0, false, {1, 5, 9}}, // X is $00 on round 1
        {"(x & 1) == 0", 2, true, {3, 7, 11}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(machine_.Load("debug_steps"));
        DebugForgetStop();
        std::string error;
        int index = DebugAddBreakpoint(
            {BreakKind::Execute, MemorySpace::Logical, inner, 0, -1, true, c.hits, c.everyNth}, c.condition,
            &error);
        ASSERT_GE(index, 0) << error;
        // X starts at $FF (start_up) and inner's INX has not run yet at its stop.
        std::vector<int> rounds;
        for (size_t i = 0; i < c.stopsAtRound.size(); ++i) {
            ASSERT_EQ(RunToStop(), inner) << c.condition;
            rounds.push_back(static_cast<uint8_t>(CpuGetRegisters().x - 0xFF));
        }
        EXPECT_EQ(rounds, c.stopsAtRound) << c.condition << " hits " << c.hits;
        DebugClearBreakpoints();
    }
    std::string error;
    EXPECT_EQ(
        DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, inner, 0}, "nowhere == 1", &error), -1);
    EXPECT_EQ(error, "no register or label \"nowhere\" at column 1");
    EXPECT_TRUE(DebugBreakpoints().empty());
}

TEST_F(DebuggerTest, TheCallStackHoldsTheCallsAndInterruptsTaken) {
    DebugTrackCalls(true);
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, At("inner"), 0});
    ASSERT_EQ(RunToStop(), At("inner"));
    const uint16_t call = static_cast<uint16_t>(At("main_loop") + 2);
    std::vector<TCallFrame> expected{
        {At("outer"), call, At("after_call"), 0xFF, false},
        {At("inner"), static_cast<uint16_t>(At("outer") + 1), At("in_outer"), 0xFC, false}};
    EXPECT_EQ(DebugCallStack(), expected);
    DebugStepInto(); // inx
    RunToStop();
    DebugStepInto(); // rts
    EXPECT_EQ(RunToStop(), At("in_outer"));
    expected.pop_back();
    EXPECT_EQ(DebugCallStack(), expected);

    DebugClearBreakpoints();
    DebugAddBreakpoint({BreakKind::Interrupt});
    int pc = RunToStop();
    EXPECT_EQ(pc, At("timer_irq"));
    std::vector<TCallFrame> frames = DebugCallStack();
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.back().interrupt);
    EXPECT_EQ(frames.back().entry, At("timer_irq"));
    // The handler returns where the machine was interrupted: inside the main loop's code.
    EXPECT_GE(frames.back().returnTo, At("main_loop"));
    EXPECT_LT(frames.back().returnTo, At("timer_irq"));
    DebugClearBreakpoints();
    DebugRunTo(frames.back().returnTo);
    RunToStop();
    EXPECT_EQ(DebugCallStack().size(), frames.size() - 1);
    DebugTrackCalls(false);
    EXPECT_TRUE(DebugCallStack().empty());
}

TEST_F(DebuggerTest, BreakpointsOfARomAreSavedAndReadBackAndBadFilesRefused) {
    TempDir dir;
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, 0xE010, 0, 0x03});
    DebugAddBreakpoint({BreakKind::Read, MemorySpace::WorkRam, 0x0000, 0x00FF, -1, false});
    DebugAddBreakpoint({BreakKind::Write, MemorySpace::Logical, 0x3FFF, 0x3FFF});
    DebugAddBreakpoint({BreakKind::Port, MemorySpace::Logical, 0x0000, 0x0003});
    DebugAddBreakpoint({BreakKind::Interrupt});
    DebugAddBreakpoint({BreakKind::Undefined, MemorySpace::Logical, 0, 0, -1, false});
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, 0xE020, 0, -1, false, 4, true}, "a == $12");
    const std::string expected = "exec E010 bank 03\nread ram 0000-00FF off\nwrite logical 3FFF\n"
                                 "port 0000-0003\nirq\nundefined off\nexec E020 hits %4 off if a == $12\n";
    ASSERT_TRUE(DebugSaveBreakpoints(dir.Path("game.breakpoints")));
    auto saved = ReadFile(dir.Path("game.breakpoints"));
    EXPECT_EQ(std::string(saved.begin(), saved.end()), expected);
    DebugClearBreakpoints();
    std::string error;
    ASSERT_TRUE(DebugLoadBreakpoints(dir.Path("game.breakpoints"), error)) << error;
    ASSERT_EQ(DebugBreakpoints().size(), 7u);
    std::string again;
    for (size_t i = 0; i < DebugBreakpoints().size(); ++i)
        again += BreakpointText(DebugBreakpoints()[i], DebugBreakpointCondition(static_cast<int>(i))) + "\n";
    EXPECT_EQ(again, expected);

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"exec\n", ":1: not a breakpoint"},
        {"irq\nexec E0000\n", ":2: not a breakpoint"},
        {"exec E000 bank 100\n", ":1: not a breakpoint"},
        {"read ram 0000-2000\n", ":1: not a breakpoint"},
        {"write logical 3000-2000\n", ":1: not a breakpoint"},
        {"port 2000\n", ":1: not a breakpoint"},
        {"watch 2000\n", ":1: not a breakpoint"},
        {"irq now\n", ":1: not a breakpoint"},
        {"irq hits 0\n", ":1: not a breakpoint"},
        {"irq hits %x\n", ":1: not a breakpoint"},
        {"irq if \n", ":1: not a breakpoint"},
        {"irq if a ==\n", ":1: condition: a value is missing at column 5"},
    };
    for (const auto& c : bad) {
        std::ofstream(dir.Path("bad"), std::ios::binary) << c.text;
        EXPECT_FALSE(DebugLoadBreakpoints(dir.Path("bad"), error)) << c.text;
        EXPECT_EQ(error, dir.Path("bad") + c.message) << c.text;
        EXPECT_EQ(DebugBreakpoints().size(), 7u) << c.text; // kept as they were
    }
    std::ofstream(dir.Path("long"), std::ios::binary) << "irq\n" << std::string(201, ' ') << "\n";
    EXPECT_FALSE(DebugLoadBreakpoints(dir.Path("long"), error));
    EXPECT_EQ(error, dir.Path("long") + ":2: line longer than 200 characters");
    std::string many;
    for (int i = 0; i <= 4096; ++i)
        many += "irq\n";
    std::ofstream(dir.Path("many"), std::ios::binary) << many;
    EXPECT_FALSE(DebugLoadBreakpoints(dir.Path("many"), error));
    EXPECT_EQ(error, dir.Path("many") + ":4097: more than 4096 lines");
}

} // namespace
} // namespace tessel::test
