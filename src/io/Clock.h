// The machine's one clock: cycles at 7.16 MHz counted from power-on, 64 bits that never wrap.
// A line is 455 cycles, a frame 263 lines.
#pragma once
#include <cstdint>

namespace tessel {

// The exact cycle now: inside an I/O handler the cycle of the access it serves; between runs
// the cycle the machine has reached. (The processor keeps it.)
int64_t ClockNow();
// From an I/O handler: the access takes `cycles` more (wait states); the instruction ends that
// much later. (The processor.)
void ClockStall(int32_t cycles);

// A device's next event at an exact cycle (INT64_MAX: none); from a handler too, the processor
// then stopping at the first instruction boundary at or after `at`. (The run loop.)
enum class ClockEvent : uint8_t { Line, Timer, Video, Count };
void ClockSchedule(ClockEvent event, int64_t at);

} // namespace tessel
