// The run loop's budget and cycle accounting, interrupts and BRK.
#include "CpuFixture.h"
#include "io/IO_IRQ.h"

#include <ostream>
#include <vector>

namespace tessel::test {
namespace {

class Running : public CpuTest {
  protected:
    void SetUp() override {
        CpuTest::SetUp();
        Vector(0xFFF6, 0xE300);
        Vector(0xFFF8, 0xE100);
        Vector(0xFFFA, 0xE200);
        Code(0xE100, {0x40}); // RTI
        Code(0xE200, {0x40});
    }
};

TEST_F(Running, TheLastInstructionOverrunsTheBudget) {
    // PHA and 224 NOPs leave 2 cycles; then a 7-cycle JSR.
    Code(0xE000, {0x48});
    Code(0xE0E1, {0x20, 0x00, 0xE0});
    Boot();
    EXPECT_EQ(Run(453), 0);
    EXPECT_EQ(elapsed, 458);
    EXPECT_EQ(Registers().pc, 0xE000);
}

TEST_F(Running, CycleCounterWraps) {
    Boot();
    CycleCounter = INT32_MAX - 1;
    Run(10);
    EXPECT_EQ(elapsed, 12);
    EXPECT_LT(CycleCounter, 0);
}

TEST_F(Running, VideoRequestGoesFirstAndTheTimerFollowsAtRti) {
    Boot();
    SetP(0x08); // D set: the entry clears it, RTI brings it back
    IrqStatus = 6;
    EXPECT_EQ(Run(0), 0); // the entry alone
    EXPECT_EQ(elapsed, 8);
    EXPECT_EQ(Registers().pc, 0xE100);
    EXPECT_EQ(IrqStatus, 4);
    EXPECT_EQ(Registers().p & 0x0C, 0x04); // I set, D clear
    EXPECT_EQ(WorkRam[0x1FF], 0xE0);
    EXPECT_EQ(WorkRam[0x1FE], 0x00);
    EXPECT_EQ(WorkRam[0x1FD], 0x08); // P with B clear, D as it was
    EXPECT_EQ(Run(0), 0);            // RTI, and the timer entry right at it
    EXPECT_EQ(elapsed, 7 + 8);
    EXPECT_EQ(Registers().pc, 0xE200);
    EXPECT_EQ(IrqStatus, 0);
    EXPECT_EQ(Registers().s, 0xFC);
    EXPECT_EQ(Registers().p & 0x0C, 0x04); // D clear again in the second handler
    EXPECT_EQ(WorkRam[0x1FD], 0x08);       // pushed by the second entry after RTI restored D
}

TEST_F(Running, DisabledRequestWaitsUntilCli) {
    Code(0xE000, {0xEA, 0x58});
    Boot();
    IrqStatus = 2;
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(Registers().pc, 0xE001);
    EXPECT_EQ(Run(0), 0); // CLI, then the entry before the next instruction
    EXPECT_EQ(elapsed, 2 + 8);
    EXPECT_EQ(Registers().pc, 0xE100);
    EXPECT_EQ(WorkRam[0x1FE], 0x02);
}

TEST_F(Running, RequestsBitsOtherThanVideoAndTimerAreNeverTaken) {
    Boot();
    SetP(0x00);
    IrqStatus = 0xF9;
    Run(0);
    EXPECT_EQ(Registers().pc, 0xE001);
    EXPECT_EQ(IrqStatus, 0xF9);
}

void RaiseVideoRequest(uint8_t) {
    IrqStatus |= 2;
}

TEST_F(Running, ARequestRaisedInsideARunIsTakenAfterItsInstruction) {
    IoPage.write[7] = RaiseVideoRequest;
    Code(0xE100, {0xE6, 0x10, 0x40}); // INC $10 ; RTI
    // I clear: STA $0007 raises a request inside the run, entered right after the STA.
    Code(0xE000, {0x8D, 0x07, 0x00, 0x08, 0x28, 0xEA, 0x33});
    Boot();
    SetP(0x00);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().pc, 0xE007);
    EXPECT_EQ(WorkRam[0x10], 1);
    EXPECT_EQ(WorkRam[0x1FE], 0x03); // the return address: the PHP
    EXPECT_EQ(IrqStatus, 0);
}

TEST_F(Running, PlpChecksWhenItClearsI) {
    IoPage.write[7] = RaiseVideoRequest;
    Code(0xE100, {0xE6, 0x10, 0x40}); // INC $10 ; RTI
    // I set: LDA #0 ; PHA ; PLP clears it with the request pending: entry right after PLP.
    Code(0xE000, {0x8D, 0x07, 0x00, 0xA9, 0x00, 0x48, 0x28, 0x33});
    Boot();
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(WorkRam[0x10], 1);
    EXPECT_EQ(WorkRam[0x1FE], 0x07); // entered right after the PLP
    EXPECT_EQ(Registers().pc, 0xE008);
}

TEST_F(Running, BrkPushesBSetAndTakesItsVector) {
    // BRK with signature ; handler: PLP, PHP, PHP, stop.
    Code(0xE000, {0x00, 0x99});
    Code(0xE300, {0x28, 0x08, 0x08, 0x33});
    Boot();
    SetP(0x08 | 0x01); // D and C set
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(elapsed, 8);
    EXPECT_EQ(Registers().pc, 0xE300);
    EXPECT_EQ(Registers().p & 0x0C, 0x04); // I set, D clear
    EXPECT_EQ(WorkRam[0x1FF], 0xE0);
    EXPECT_EQ(WorkRam[0x1FE], 0x02);
    EXPECT_EQ(WorkRam[0x1FD], 0x10 | 0x08 | 0x01);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(WorkRam[0x1FC], 0x10 | 0x08 | 0x01); // PHP pushes the pulled B again
}

TEST_F(Running, BrkIgnoresTheDisableFlagAndPendingRequests) {
    Code(0xE000, {0x00, 0x00});
    Boot();
    IrqStatus = 2; // I is set after reset
    Run(0);
    EXPECT_EQ(Registers().pc, 0xE300);
    EXPECT_EQ(IrqStatus, 2);
}

// Where a run left the processor, for comparing two ways of running the same program: the
// result, the cycles, the registers, the bytes the test programs wait on and count with ($10,
// $11), a suspended transfer and the hardware calls so far.
struct RunEnd {
    int32_t result, elapsed;
    uint16_t pc;
    uint8_t a, p, waitedOn, rounds;
    uint32_t runState;
    size_t ioCalls;
    bool operator==(const RunEnd&) const = default;
};

RunEnd EndOfRun(int32_t result, int32_t elapsed) {
    TCpuRegisters r = CpuGetRegisters();
    return {result, elapsed, r.pc, r.a, r.p, WorkRam[0x10], WorkRam[0x11], CpuRunState(), IoCalls.size()};
}

// The debugger's build of the run loop (every instruction looked at, none stopped at), or not.
void UseCheckedBuild(bool checked) {
    static TCpuCheckFilter nothing{};
    TCpuCheck seesNothing = [](const TCpuView&) { return false; };
    CpuSetCheck(checked ? seesNothing : nullptr, &nothing);
}

// One run to a cycle stands where runs of other sizes to the same cycle stand: a block transfer,
// a spin, and interrupts entering between runs and (requested by a hardware write) inside them,
// as the ordinary build and the debugger's build run them.
TEST_F(Running, OneRunEndsWhereShorterRunsToTheSameCycleWould) {
    Vector(0xFFF8, 0xE100);
    Code(0xE100, {0xE6, 0x10, 0x40});                       // INC $10, RTI
    Code(0xE000, {0x58,                                     // CLI
                  0x73, 0x00, 0x40, 0x00, 0x21, 0x40, 0x00, // TII $4000, $2100, 64
                  0x8D, 0x00, 0x00,                         // STA $0000: a request
                  0xA5, 0x10, 0xF0, 0xFC,                   // LDA $10, BEQ back
                  0x64, 0x10, 0xE6, 0x11, 0x80, 0xEC});     // STZ $10, INC $11, BRA to the TII
    IoPage.write[0] = [](uint8_t) { IrqRaise(IrqSource::Video); };
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "debugger's build" : "ordinary build");
        UseCheckedBuild(checked);
        std::vector<RunEnd> traces[2];
        std::vector<int64_t> reached;
        for (bool together : {false, true}) {
            Boot();
            for (int i = 0; i < 2000; ++i) {
                if (i % 11 == 4) IrqRaise(IrqSource::Video);
                const int32_t slice = 1 + i * 7 % 100, limit = 1 + i * 13 % 300;
                int32_t result = 0, ran = 0;
                if (together) {
                    int64_t before = CpuCycles;
                    result = CpuRunUntil(reached[i]);
                    ran = static_cast<int32_t>(CpuCycles - before);
                } else {
                    do {
                        result = Run(slice);
                        ran += elapsed;
                    } while (result == 0 && ran < limit);
                    reached.push_back(CpuCycles);
                }
                traces[together].push_back(EndOfRun(result, ran));
            }
        }
        CpuSetCheck(nullptr, nullptr);
        for (size_t i = 0; i < traces[0].size(); ++i)
            ASSERT_EQ(traces[1][i], traces[0][i]) << "after call " << i;
        int rounds = 0;
        for (size_t i = 1; i < traces[0].size(); ++i)
            rounds += traces[0][i].rounds != traces[0][i - 1].rounds;
        EXPECT_GT(rounds, 100) << "the interrupts did not end the spin";
        EXPECT_EQ(WorkRam[0x100 + 63], image[CpuBankStride + 63]) << "the transfer did not finish";
    }
}

// A loop that waits for an interrupt to change a byte goes round without changing anything but
// the cycles. Each loop here runs through runs of every size, with the handler (INC $10) entering
// now and then, once as the debugger's build runs it (every instruction seen) and once as the
// ordinary one: after every run both must stand in the same place with the same cycles, bytes
// and hardware reads.
struct SpinCase {
    const char* name;
    std::vector<uint8_t> loop; // at $E001, after CLI
    bool leaves;               // the handler's change ends it (then STZ $10, INC $11, and round again)
};

void PrintTo(const SpinCase& spin, std::ostream* out) {
    *out << spin.name;
}

class Spinning : public Running, public ::testing::WithParamInterface<SpinCase> {
  protected:
    std::vector<RunEnd> RunAll(bool checked) {
        UseCheckedBuild(checked);
        Boot();
        std::vector<RunEnd> trace;
        for (int i = 0; i < 3000; ++i) {
            if (i % 13 == 5) IrqRaise(IrqSource::Video);
            int32_t result = Run(i * 37 % 300);
            trace.push_back(EndOfRun(result, elapsed));
        }
        CpuSetCheck(nullptr, nullptr);
        return trace;
    }
};

TEST_P(Spinning, EndsEveryRunWhereGoingRoundWould) {
    Vector(0xFFF8, 0xE100);
    Code(0xE100, {0xE6, 0x10, 0x40}); // INC $10, RTI
    IoValues[0] = 0;
    std::vector<uint8_t> code = {0x58}; // CLI
    code.insert(code.end(), GetParam().loop.begin(), GetParam().loop.end());
    const int back = 1 - static_cast<int>(code.size() + 6);
    code.insert(code.end(), {0x64, 0x10, 0xE6, 0x11, 0x80, static_cast<uint8_t>(back)});
    for (size_t i = 0; i < code.size(); ++i)
        Code(static_cast<uint16_t>(0xE000 + i), {code[i]});
    std::vector<RunEnd> real = RunAll(true), ordinary = RunAll(false);
    for (size_t i = 0; i < real.size(); ++i)
        ASSERT_EQ(ordinary[i], real[i]) << "after run " << i;
    EXPECT_EQ(real.back().rounds > 0, GetParam().leaves);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, Spinning,
    ::testing::Values(SpinCase{"lda_zp_beq", {0xA5, 0x10, 0xF0, 0xFC}, true},
                      SpinCase{"bit_zp_beq", {0x24, 0x10, 0xF0, 0xFC}, false}, // A is 0: Z stays set
                      SpinCase{"cmp_ram_beq", {0xCD, 0x10, 0x20, 0xF0, 0xFB}, true},
                      SpinCase{"ora_zp_beq", {0x05, 0x10, 0xF0, 0xFC}, true},
                      SpinCase{"lda_rom_bne", {0xAD, 0x00, 0x40, 0xD0, 0xFB}, false},
                      SpinCase{"lda_io_beq", {0xAD, 0x00, 0x00, 0xF0, 0xFB}, false}, // reads count
                      SpinCase{"bbr0_self", {0x0F, 0x10, 0xFD}, true},
                      SpinCase{"bra_self", {0x80, 0xFE}, false},
                      SpinCase{"lda_zp_nop_beq", {0xA5, 0x10, 0xEA, 0xF0, 0xFB}, true}),
    CaseNames());

} // namespace
} // namespace tessel::test
