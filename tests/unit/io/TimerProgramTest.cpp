// A program counting its own timer interrupts gets one every (reload + 1) x 1024 cycles.
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "io/IO_Timer.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

constexpr int64_t Period = 6 * CyclesPerTimerTick; // reload 5

int Count() {
    return WorkRam[0] | WorkRam[1] << 8;
}

TEST(TimerProgram, CountsOneInterruptPerReloadPeriod) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("timer_count"));
    // Half a tick before and after the 40th request: the handler has run only after it.
    ASSERT_GE(machine.RunCycles(40 * Period - 512), 40 * Period - 512);
    EXPECT_EQ(Count(), 39);
    ASSERT_GT(machine.RunCycles(1024), 0);
    EXPECT_EQ(Count(), 40);
    ASSERT_GT(machine.RunCycles(100 * Period), 0);
    EXPECT_EQ(Count(), 140);
}

} // namespace
} // namespace tessel::test
