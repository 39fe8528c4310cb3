#include "sound/SoundOutput.h"

#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "io/IO.h"
#include "sound/IO_Sound.h"

namespace tessel {

bool SoundAvailable = false;

namespace {
// About two milliseconds of emulated time between renderings: short enough for a small output
// buffer, long enough that rendering costs little per call.
constexpr uint64_t RenderCycles = 8 * CyclesPerLine;

uint64_t Now = 0;
uint64_t Rendered = 0;
int32_t LastCounter = 0;
bool Based = false; // LastCounter is the counter at the last clock

struct HeldOutput {
    uint64_t now, rendered;
    int32_t lastCounter;
    bool based, available;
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

// The processor's counter is set anew when a ROM is loaded, which no device hears of: until
// the first resume the first clock only takes it as the base, so the same program and frames
// give the same times whatever ran before in the process.
void SoundClock() {
    if (!Based) {
        Based = true;
    } else {
        Now += static_cast<uint32_t>(CycleCounter) - static_cast<uint32_t>(LastCounter); // wraps
    }
    LastCounter = CycleCounter;
    if (!SoundAvailable || Now - Rendered < RenderCycles) return;
    Rendered = Now;
    Device().Advance(Now);
}

void SoundChanged(SoundField field, int c, int index) {
    if (SoundAvailable) Device().Change(Now, Describe(field, c, index));
}

void SoundLevel(int c, uint8_t level) {
    if (SoundAvailable)
        Device().Change(Now, SoundChange{SoundField::Level, static_cast<uint8_t>(c), 0, level});
}

void SoundChangedAll() {
    if (!SoundAvailable) return;
    for (SoundField field : {SoundField::MainBalance, SoundField::LfoFrequency, SoundField::LfoControl})
        SoundChanged(field);
    for (int c = 0; c < SoundChannelCount; ++c) {
        for (int i = 0; i < WaveSamples; ++i)
            SoundChanged(SoundField::Wave, c, i);
        for (SoundField field : {SoundField::WaveIndex, SoundField::Period, SoundField::Balance,
                                 SoundField::Noise, SoundField::Control})
            SoundChanged(field, c);
    }
}

void SoundOutputInstall() {
    SoundAvailable = Host().sound && Host().sound->Initialised();
    Now = Rendered = 0;
    Based = false;
    PauseList.push_back(SoundPause);
    ResumeList.push_back(SoundResume);
}

void SoundPause() {
    if (!SoundAvailable) return;
    Rendered = Now;
    Device().Advance(Now);
}

void SoundResume() {
    LastCounter = CycleCounter;
    Based = true;
}

void SoundHold() {
    Held = {Now, Rendered, LastCounter, Based, SoundAvailable};
    SoundAvailable = false;
}

void SoundRelease() {
    Now = Held.now;
    Rendered = Held.rendered;
    LastCounter = Held.lastCounter;
    Based = Held.based;
    SoundAvailable = Held.available;
}

} // namespace tessel
