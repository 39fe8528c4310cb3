#include "io/IO_IRQ.h"

#include "io/IO.h"
#include "io/IO_Timer.h"

namespace tessel {

uint8_t IrqMask = 0;

namespace {
uint8_t ReadMask() {
    return IrqMask;
}
// The timer is brought up to this cycle first: an underflow before the write is masked as the
// mask stood then, and one before a status access shows in it.
void WriteMask(uint8_t value) {
    TimerCatchUp();
    IrqMask = value;
}

// Reading takes every pending request away.
uint8_t ReadStatus() {
    TimerCatchUp();
    uint8_t status = IrqStatus;
    IrqStatus = 0;
    return status;
}

// Acknowledges the timer only (the video request stays) and sets the bits 3-7 given.
void WriteStatus(uint8_t value) {
    TimerCatchUp();
    IrqClear(IrqSource::Timer);
    IrqStatus |= value & 0xF8;
}
} // namespace

void IrqInstall() {
    IoAddDevice({{0x1402, ReadMask, WriteMask}, {0x1403, ReadStatus, WriteStatus}}, 4, IrqReset);
}

// IrqStatus is the processor's: its own reset clears it.
void IrqReset() {
    IrqMask = 0;
}

} // namespace tessel
