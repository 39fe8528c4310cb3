// The machine's one clock: processor cycles at 7.16 MHz counted from power-on (64-bit, never
// wrapping). Every device works in it: it asks for the exact cycle of an access, and schedules
// its next event at the exact cycle it falls, so that the machine does the same whatever size
// of run-loop call the host chooses.
#pragma once
#include <cstdint>

namespace tessel {

// The console's timing: the 21.48 MHz master clock (six times the colour carrier) over three is
// the processor's 7.16 MHz; a line is 1365 master clocks, 455 processor cycles, and a frame 263
// lines, so the console shows 59.83 frames a second, not 60.
constexpr double CyclesPerSecond = 630e6 / 88; // 7,159,090.9
constexpr int32_t MasterClocksPerCycle = 3;
constexpr int32_t CyclesPerLine = 455;
constexpr int32_t LinesPerFrame = 263;
constexpr int32_t CyclesPerFrame = LinesPerFrame * CyclesPerLine;               // 119,665
constexpr double FramesPerSecond = CyclesPerSecond / CyclesPerFrame;            // 59.826
constexpr int32_t MasterClocksPerLine = MasterClocksPerCycle * CyclesPerLine;   // 1365
constexpr int32_t MasterClocksPerFrame = MasterClocksPerCycle * CyclesPerFrame; // 358,995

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
