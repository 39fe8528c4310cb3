#include "io/IO_Timer.h"

#include "io/Clock.h"
#include "io/IO.h"
#include "io/IO_IRQ.h"

namespace tessel {

TimerState Timer;

namespace {
// The clock as far as the count has followed it.
int64_t Counted = 0;

int64_t Ticks(int64_t cycle) {
    return cycle / CyclesPerTimerTick;
}

// A count above 128 has gone below zero (or came so from a loaded state): the same tick
// reloads it, so a program never reads it.
void Tick() {
    --Timer.TimerCounter;
    if (Timer.TimerCounter <= 128) return;
    Timer.TimerCounter = Timer.TimerReload;
    IrqRaise(IrqSource::Timer);
}

// Ticks from the next one to the one that runs the count out: a count of c <= 128 goes through
// 0 and out at tick c + 1; 129 first falls to 128; above that the first tick reloads.
int64_t TicksToUnderflow(uint8_t count) {
    if (count <= 128) return count + 1;
    return count == 129 ? 130 : 1;
}

void ScheduleUnderflow() {
    int64_t at = ClockNever;
    if (Timer.TimerEnabled) at = (Ticks(Counted) + TicksToUnderflow(Timer.TimerCounter)) * CyclesPerTimerTick;
    ClockSchedule(ClockEvent::Timer, at);
}

uint8_t ReadCounter() {
    TimerCatchUp();
    return Timer.TimerCounter;
}
void WriteReload(uint8_t value) {
    TimerCatchUp();
    Timer.TimerReload = value & TimerReloadMask;
    ScheduleUnderflow();
}
uint8_t ReadEnabled() {
    return Timer.TimerEnabled;
}

// Starting a stopped timer loads the count; starting a running one lets it go on.
void WriteControl(uint8_t value) {
    TimerCatchUp();
    if ((value & TimerStartBit) && !Timer.TimerEnabled) Timer.TimerCounter = Timer.TimerReload;
    Timer.TimerEnabled = value & TimerStartBit;
    ScheduleUnderflow();
}
} // namespace

void TimerInstall() {
    IoAddDevice({{0x0C00, ReadCounter, WriteReload}, {0x0C01, ReadEnabled, WriteControl}}, 2, TimerReset);
}

void TimerReset() {
    Timer = {127, 127, 0};
    TimerFollowClock();
}

// While it runs, its underflow event comes at least every 130 ticks, so few are counted here.
void TimerCatchUp() {
    const int64_t now = ClockNow();
    if (Timer.TimerEnabled)
        for (int64_t n = Ticks(now) - Ticks(Counted); n > 0; --n)
            Tick();
    Counted = now;
}

void TimerEvent() {
    TimerCatchUp();
    ScheduleUnderflow();
}

void TimerFollowClock() {
    Counted = ClockNow();
    ScheduleUnderflow();
}

void TimerStateApply(const uint8_t*) {
    TimerFollowClock();
}

} // namespace tessel
