// The 7-bit down-counter with reload at $0C00/$0C01. It counts at every multiple of 1024 cycles
// of the clock (its divider runs from power-on, started or not); running out reloads the count
// and raises the timer request at that exact cycle. It is brought up to the clock whenever it
// is read or written, and its next underflow is an event on the clock.
#pragma once
#include "io/StateBlock.h"

#include <cstdint>

namespace tessel {

constexpr int32_t CyclesPerTimerTick = 1024;
// $0C00 written: the reload value's bits; $0C01 written: its start bit.
constexpr uint8_t TimerReloadMask = 0x7F, TimerStartBit = 0x01;

// Its bytes are the 3-byte state block.
struct TimerState {
    uint8_t TimerReload;  // 0-127
    uint8_t TimerCounter; // the count a program reads at $0C00
    uint8_t TimerEnabled; // 1 while running
};
static_assert(sizeof(TimerState) == 3);
extern TimerState Timer;

void TimerInstall();
void TimerReset();
// Counts every tick up to ClockNow(): before anything that depends on the count or its request
// (the interrupt controller's registers).
void TimerCatchUp();
// The clock's event at an underflow's cycle.
void TimerEvent();
// The clock was set anew (power-on, a state loaded): counting goes on from it.
void TimerFollowClock();
void TimerStateApply(const uint8_t* block);
inline constexpr StateField TimerStateFields[] = {{"TimerState", sizeof(TimerState), &Timer}};
inline constexpr StateBlock TimerStateBlock{
    .name = "timer", .fields = TimerStateFields, .apply = TimerStateApply};

} // namespace tessel
