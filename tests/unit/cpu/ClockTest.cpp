// The clock as the processor keeps it: the cycle of each access, stalls, deadlines brought
// forward, requests raised inside a run, and results that do not depend on how a caller divides
// the time into runs.
#include "io/Clock.h"
#include "CpuFixture.h"
#include "io/IO_IRQ.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace tessel::test {
namespace {

std::vector<int64_t> AccessCycles;
uint8_t RecordCycle() {
    AccessCycles.push_back(ClockNow());
    return 0;
}
void RecordCycleOfWrite(uint8_t) {
    AccessCycles.push_back(ClockNow());
}

class Clocked : public CpuTest {
  protected:
    void SetUp() override {
        CpuTest::SetUp();
        AccessCycles.clear();
        IoPage.read[1] = RecordCycle;
        IoPage.write[1] = RecordCycleOfWrite;
    }
};

TEST_F(Clocked, HandlersSeeTheCycleOfTheirAccess) {
    // NOP (2) ; LDA $0001 (5, read last) ; STA $0001 (5, write last) ; INC $0001 (7: read two
    // cycles before the write, the last) ; TIN $2000, $0001, 2 (17 + 6 a byte, each write last);
    // each access to the port a cycle more, the access seen at the end of it.
    Code(0xE000, {0xEA, 0xAD, 0x01, 0x00, 0x8D, 0x01, 0x00, 0xEE, 0x01, 0x00, 0xD3, 0x00, 0x20, 0x01, 0x00,
                  0x02, 0x00, 0x33});
    Boot();
    EXPECT_EQ(Run(1023), -1);
    std::vector<int64_t> expected = {2 + 5, 8 + 5, 14 + 5, 14 + 8, 23 + 17 + 6, 23 + 17 + 13};
    EXPECT_EQ(AccessCycles, expected);
    EXPECT_EQ(ClockNow(), 23 + 17 + 14 + 2);
    EXPECT_EQ(CpuCycles, ClockNow());
}

void StallThree(uint8_t) {
    ClockStall(3);
    AccessCycles.push_back(ClockNow());
}

TEST_F(Clocked, AStallLengthensTheInstructionAndMovesWhatFollows) {
    IoPage.write[2] = StallThree;
    // STA $0002 ; STA $0001 ; stop (each with the port's wait state)
    Code(0xE000, {0x8D, 0x02, 0x00, 0x8D, 0x01, 0x00, 0x33});
    Boot();
    EXPECT_EQ(Run(1023), -1);
    std::vector<int64_t> expected = {5 + 3, 9 + 5};
    EXPECT_EQ(AccessCycles, expected);
}

int64_t BroughtForwardTo = 0;
void BringDeadlineForward(uint8_t) {
    CpuSetDeadline(BroughtForwardTo);
}

TEST_F(Clocked, ADeadlineBroughtForwardEndsTheRunThere) {
    IoPage.write[2] = BringDeadlineForward;
    Code(0xE000, {0x8D, 0x02, 0x00}); // STA $0002 (6 with the wait state), then NOPs
    struct Case {
        int64_t to, ends;
    };
    // Before the STA has ended: right after it; later: at the first instruction ending there.
    for (Case c : {Case{0, 6}, Case{6, 6}, Case{7, 8}, Case{100, 100}, Case{5000, 1000}}) {
        Boot();
        BroughtForwardTo = c.to;
        EXPECT_EQ(CpuRunUntil(1000), 0);
        EXPECT_EQ(CpuCycles, c.ends) << "brought forward to " << c.to;
    }
}

// A device whose answers depend on the exact cycle: a read gives the clock's low byte, a write
// stalls by its low two bits and raises the video request on some cycles, and another write
// schedules the caller's next event (bringing the run's deadline forward).
int64_t NextEvent = 0;
uint8_t ClockLow() {
    return static_cast<uint8_t>(ClockNow());
}
void StallAndRaise(uint8_t value) {
    ClockStall(value & 3);
    if (ClockNow() & 8) IrqRaise(IrqSource::Video);
}
void Schedule(uint8_t value) {
    NextEvent = std::min(NextEvent, ClockNow() + 16 + value);
    CpuSetDeadline(NextEvent);
}

struct TOutcome {
    TCpuRegisters registers;
    int64_t cycles;
    uint8_t irq;
    std::vector<uint8_t> ram;
    bool operator==(const TOutcome& other) const {
        return std::memcmp(&registers, &other.registers, sizeof registers) == 0 && cycles == other.cycles &&
               irq == other.irq && ram == other.ram;
    }
};

class CallSizes : public Clocked {
  protected:
    void SetUp() override {
        Clocked::SetUp();
        CpuSetStopOnUndefined(false);
        IoPage.read[0] = ClockLow;
        IoPage.write[0] = StallAndRaise;
        IoPage.write[2] = Schedule;
        // main: CLI ; loop: LDA $0000 ; STA $0000 ; ADC $10 ; STA $10 ; TIA $2010, $0000, 24 ;
        // LDA $0000 ; STA $0002 ; LDA $11 ; wait: CMP $11 ; BEQ wait ; BRA loop
        Code(0xE000, {0x58, 0xAD, 0x00, 0x00, 0x8D, 0x00, 0x00, 0x65, 0x10, 0x85, 0x10,
                      0xE3, 0x10, 0x20, 0x00, 0x00, 0x18, 0x00, 0xAD, 0x00, 0x00, 0x8D,
                      0x02, 0x00, 0xA5, 0x11, 0xC5, 0x11, 0xF0, 0xFC, 0x80, 0xE1});
        // video: PHA ; LDA $0000 ; LDX $12 ; STA $2200,X ; INC $12 ; PLA ; RTI
        Code(0xE100, {0x48, 0xAD, 0x00, 0x00, 0xA6, 0x12, 0x9D, 0x00, 0x22, 0xE6, 0x12, 0x68, 0x40});
        // timer: INC $11 ; RTI
        Code(0xE200, {0xE6, 0x11, 0x40});
        Vector(0xFFF8, 0xE100);
        Vector(0xFFFA, 0xE200);
    }

    // Runs to `end` in calls of the sizes `size` gives, each cut short at the caller's next
    // event; at each event the timer request is raised and the next one is 777 cycles later.
    template <class Size> TOutcome RunTo(int64_t end, Size size) {
        Boot();
        NextEvent = 500;
        while (CpuCycles < end) {
            EXPECT_EQ(CpuRunUntil(std::min({CpuCycles + static_cast<int64_t>(size()), NextEvent, end})), 0);
            if (CpuCycles >= NextEvent) {
                IrqRaise(IrqSource::Timer);
                NextEvent = CpuCycles + 777;
            }
        }
        return {CpuGetRegisters(), CpuCycles, IrqStatus, std::vector<uint8_t>(WorkRam, WorkRam + 0x300)};
    }
};

TEST_F(CallSizes, AnyCallSizesGiveTheSameMachine) {
    constexpr int64_t End = 200000;
    TOutcome whole = RunTo(End, [] { return End; });
    EXPECT_GT(whole.ram[0x11], 100); // the timer went round
    EXPECT_GT(whole.ram[0x12], 50);  // the device raised requests inside runs
    EXPECT_EQ(RunTo(End, [] { return 1; }), whole);
    EXPECT_EQ(RunTo(End, [] { return 113; }), whole);
    std::mt19937 random(22);
    EXPECT_EQ(RunTo(End, [&] { return int64_t{1} + random() % 3000; }), whole);
    // The debugger's build, which goes round its waiting loops for real.
    static const TCpuCheckFilter nothing = {};
    CpuSetCheck([](const TCpuView&) { return false; }, &nothing);
    EXPECT_EQ(RunTo(End, [&] { return int64_t{1} + random() % 500; }), whole);
    CpuSetCheck(nullptr, nullptr);
}

TEST_F(Clocked, TheCountGoesOnPast32Bits) {
    Boot();
    CpuCycles = (int64_t{1} << 32) - 3;
    CycleCounter = static_cast<int32_t>(CpuCycles);
    EXPECT_EQ(CpuRunUntil(CpuCycles + 10), 0);
    EXPECT_EQ(CpuCycles, (int64_t{1} << 32) + 7);
    EXPECT_EQ(ClockNow(), CpuCycles);
}

} // namespace
} // namespace tessel::test
