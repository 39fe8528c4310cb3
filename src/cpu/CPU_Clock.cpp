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

namespace {
// An access to the video controller or colour encoder ports takes a cycle more.
int32_t WaitState(uint16_t address) {
    return (address & 0x1FFF) < 0x800 ? 1 << CpuSpeedShift : 0;
}

// The budget as the caller stored it, less the wait state.
void Publish(uint16_t address, int32_t after) {
    RunClock.budget -= WaitState(address);
    RunClock.after = after;
    RunClock.requests = IrqStatus;
}

// A request a handler raised is taken at the end of the instruction: the stretch ends there, and
// the next one starts with a look at the requests.
int32_t TakeBudget() {
    int32_t budget = RunClock.budget;
    if (IrqStatus & ~RunClock.requests & IrqServiced) [[unlikely]] {
        RunClock.end -= int64_t{budget} + 1;
        budget = -1;
    }
    return budget;
}
} // namespace

uint8_t IoRead(uint16_t address, int32_t after) {
    Publish(address, after);
    uint8_t value = IoPage.read[address & 0x1FFF]();
    RunClock.budget = TakeBudget();
    return value;
}

void IoWrite(uint16_t address, uint8_t value, int32_t after) {
    Publish(address, after);
    IoPage.write[address & 0x1FFF](value);
    RunClock.budget = TakeBudget();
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
