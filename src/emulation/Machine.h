// The machine assembled from its devices: the install order that the registry follows, the
// blocks of the save-state file in their order, and the devices' events on the one clock.
#pragma once
#include "io/Clock.h"
#include "io/StateBlock.h"

#include <cstdint>
#include <span>

namespace tessel {

// Every block of a save-state file from its first byte to its last: the magic, the processor's
// tag and blocks, the I/O tag, the devices' blocks in install order, then the clock's block
// (where the next line and timer tick fall).
extern const std::span<const StateBlock* const> StateLayout;
// The same for a version 3 file: another magic, the same blocks up to the devices', no clock's.
extern const std::span<const StateBlock* const> StateLayoutV3;
// A version 3 file's clock, derived from its 32-bit cycle counter as well as it can be: the
// 64-bit clock is the counter, lines and timer ticks fall where that machine's would have.
void MachineClockFromV3();

// Installs every device through the registry (only resets them when already installed).
void MachineInstall();
// Power-on's clock: the first line 455 cycles after cycle 0 (the clock just reset).
void MachineClockReset();

// Brings the devices that follow the clock lazily up to it, before their state is read.
void MachineCatchUp();

// The earliest event's cycle, and every event due by `now` run in cycle order.
int64_t MachineNextEvent();
void MachineDispatch(int64_t now);

} // namespace tessel
