// The machine's one clock: processor cycles at 7.16 MHz counted from power-on (64-bit, never
// wrapping). Every device works in it: it asks for the exact cycle of an access, and schedules
// its next event at the exact cycle it falls, so that the machine does the same whatever size
// of run-loop call the host chooses.
#pragma once
#include <cstdint>

namespace tessel {

// The exact cycle now: inside an I/O handler, the cycle of that access; between runs, the cycle
// the machine has reached. (The processor's.)
int64_t ClockNow();
// Called by an I/O handler: the current access takes that many more cycles. (The processor's.)
void ClockStall(int32_t cycles);

// The devices' events, each at most once on the clock. Dispatched in cycle order (the order
// here for the same cycle) at the first instruction boundary at or after their cycle.
enum class ClockEvent : uint8_t { Line, Timer, Video, Count };
constexpr int64_t ClockNever = INT64_MAX;
// (Re)schedules `event` at cycle `at` (ClockNever: none). May be called from an I/O handler in
// the middle of a run. (The run loop's.)
void ClockSchedule(ClockEvent event, int64_t at);

} // namespace tessel
