// The clock as the processor keeps it (io/Clock.h): the I/O accesses at their cycles, and a
// run's deadline brought forward.
#include "io/Clock.h"

#include "cpu/CPU.h"
#include "cpu/CPU_Core.h"
#include "io/IO_IRQ.h"

#include <algorithm>

namespace tessel {

int64_t CpuCyclesNow() {
    CpuCycles += static_cast<int32_t>(static_cast<uint32_t>(CycleCounter) - static_cast<uint32_t>(CpuCycles));
    return CpuCycles;
}

uint8_t IoRead(uint16_t address, int32_t after) {
    Publish(address, after);
    uint8_t value = IoPage.read[address & 0x1FFF]();
    RunClock.budget = TakeBudget();
    return value;
}

void IoWrite(uint16_t address, uint8_t value, int32_t after) {
    IoWriteInline(address, value, after);
}

int64_t ClockNow() {
    if (!RunClock.running) return CpuCyclesNow();
    return RunClock.end - RunClock.budget - RunClock.after;
}

void ClockStall(int32_t cycles) {
    if (RunClock.running) RunClock.budget -= cycles;
}

void CpuSetDeadline(int64_t deadline) {
    if (!RunClock.running || deadline >= RunClock.deadline) return;
    RunClock.deadline = deadline;
    // Never before the end of the instruction under way, whose budget then goes to -1 at most.
    int64_t end = std::max(deadline - 1, RunClock.end - RunClock.budget - 1);
    if (end >= RunClock.end) return;
    RunClock.budget -= static_cast<int32_t>(RunClock.end - end);
    RunClock.end = end;
}

} // namespace tessel
