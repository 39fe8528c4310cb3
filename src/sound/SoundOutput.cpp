#include "sound/SoundOutput.h"

#include "io/Clock.h"
#include "io/IO.h"
#include "sound/IO_Sound.h"

#include <algorithm>

namespace tessel {

bool SoundAvailable = false;

namespace {
// About two milliseconds of emulated time between renderings: short enough for a small output
// buffer, long enough that rendering costs little per call.
constexpr uint64_t RenderCycles = 8 * CyclesPerLine;

uint64_t Now = 0;
uint64_t Rendered = 0;
int64_t Shift = 0; // the device's time less the machine's clock

// The cycle of a write, on the device's time, which never goes back.
uint64_t Stamp() {
    return std::max(Now, static_cast<uint64_t>(ClockNow() + Shift));
}

struct HeldOutput {
    uint64_t now, rendered;
    int64_t shift;
    bool available;
};
HeldOutput Held;

SoundDevice& Device() {
    return *Host().sound;
}

SoundChange Describe(SoundField field, int c, int index) {
    const SoundChannel& channel = Sound.Channels[c];
    auto at = [&](uint8_t value) {
        return SoundChange{field, static_cast<uint8_t>(c), static_cast<uint8_t>(index), value};
    };
    switch (field) {
    case SoundField::MainBalance: return at(Sound.MainBalance);
    case SoundField::LfoFrequency: return at(Sound.LfoFrequency);
    case SoundField::LfoControl: return at(Sound.LfoControl);
    case SoundField::Period:
        return SoundChange{field, static_cast<uint8_t>(c), channel.FrequencyHigh, channel.FrequencyLow};
    case SoundField::Control: return at(channel.Control);
    case SoundField::Balance: return at(channel.Balance);
    case SoundField::Wave: return at(static_cast<uint8_t>(Sound.Waveform[c][index] >> 3));
    case SoundField::WaveIndex: return SoundChange{field, static_cast<uint8_t>(c), channel.WaveIndex, 0};
    case SoundField::Level: break; // not part of the register state: see SoundLevel
    case SoundField::Noise: return at(channel.Noise);
    }
    return at(0);
}
} // namespace

uint64_t SoundNow() {
    return Now;
}

void SoundClock() {
    Now = Stamp();
    if (!SoundAvailable || Now - Rendered < RenderCycles) return;
    Rendered = Now;
    Device().Advance(Now);
}

void SoundChanged(SoundField field, int c, int index) {
    if (SoundAvailable) Device().Change(Stamp(), Describe(field, c, index));
}

void SoundLevel(int c, uint8_t level) {
    if (SoundAvailable)
        Device().Change(Stamp(), SoundChange{SoundField::Level, static_cast<uint8_t>(c), 0, level});
}

// Stamped with the device's time: a reset or a state load may have set the clock anew already.
void SoundChangedAll() {
    if (!SoundAvailable) return;
    auto send = [](SoundField field, int c = 0, int index = 0) {
        Device().Change(Now, Describe(field, c, index));
    };
    for (SoundField field : {SoundField::MainBalance, SoundField::LfoFrequency, SoundField::LfoControl})
        send(field);
    for (int c = 0; c < SoundChannelCount; ++c) {
        for (int i = 0; i < WaveSamples; ++i)
            send(SoundField::Wave, c, i);
        for (SoundField field : {SoundField::WaveIndex, SoundField::Period, SoundField::Balance,
                                 SoundField::Noise, SoundField::Control})
            send(field, c);
    }
}

void SoundOutputInstall() {
    SoundAvailable = Host().sound && Host().sound->Initialised();
    Now = Rendered = 0;
    SoundFollowClock();
    PauseList.push_back(SoundPause);
}

void SoundPause() {
    Now = Stamp();
    if (!SoundAvailable) return;
    Rendered = Now;
    Device().Advance(Now);
}

// The same program and frames give the same times whatever ran before in the process.
void SoundFollowClock() {
    Shift = static_cast<int64_t>(Now) - ClockNow();
}

void SoundHold() {
    Held = {Now, Rendered, Shift, SoundAvailable};
    SoundAvailable = false;
}

void SoundRelease() {
    Now = Held.now;
    Rendered = Held.rendered;
    Shift = Held.shift;
    SoundAvailable = Held.available;
}

} // namespace tessel
