// The mixer's cost: one second of emulated time with all six channels sounding, rendered at
// 44100 x 16 x 2 (the fastest of the twelve formats), as a share of one core.
#include "sound/Mixer.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace tessel;

// Changes a program makes in a second: a waveform of 32 different samples on channels 0-4 (a
// step at every counter step, the dearest case), notes and volumes changed every frame, noise
// on channel 5, and, with `direct`, channel 4 playing samples from the timer (every 1024
// cycles) instead.
void PlaySecond(Mixer& mixer, uint64_t& cycle, bool direct) {
    auto set = [&](SoundField field, int c, uint8_t value, uint8_t index = 0) {
        mixer.Change(cycle, SoundChange{field, static_cast<uint8_t>(c), index, value});
    };
    const int periods[5] = {127, 254, 339, 508, 678}; // 880 to 165 Hz
    constexpr uint64_t frame = CyclesPerFrame;
    for (int f = 0; f < 60; ++f) {
        for (int c = 0; c < 5; ++c) {
            int period = periods[c] + (f % 4) * 8;
            set(SoundField::Period, c, static_cast<uint8_t>(period), static_cast<uint8_t>(period >> 8));
            set(SoundField::Control, c, static_cast<uint8_t>(0x80 | (31 - f % 8)));
        }
        uint64_t end = cycle + frame;
        for (; direct && cycle < end; cycle += 1024) {
            set(SoundField::Level, 4, static_cast<uint8_t>(cycle / 1024 * 7 % 32));
            if (cycle % 4096 < 1024) mixer.Advance(cycle); // as the run loop's clocks do
        }
        cycle = end;
        mixer.Advance(cycle);
    }
}

void Setup(Mixer& mixer, bool direct) {
    uint64_t cycle = 0;
    auto set = [&](SoundField field, int c, uint8_t value, uint8_t index = 0) {
        mixer.Change(cycle, SoundChange{field, static_cast<uint8_t>(c), index, value});
    };
    set(SoundField::MainBalance, 0, 0xFF);
    for (int c = 0; c < Mixer::Voices; ++c) {
        for (int i = 0; i < 32; ++i)
            set(SoundField::Wave, c, static_cast<uint8_t>((i * 13 + c * 5) % 32), static_cast<uint8_t>(i));
        set(SoundField::Balance, c, static_cast<uint8_t>(0xF0 | (8 + c)));
        set(SoundField::Control, c, 0x9F);
    }
    set(SoundField::Noise, 5, 0x80 | 20);
    if (direct) set(SoundField::Control, 4, 0xDF);
}

void BM_SixChannels(benchmark::State& state) {
    bool direct = state.range(0) != 0;
    Mixer mixer(11);
    Setup(mixer, direct);
    uint64_t cycle = 0;
    for (auto _ : state)
        PlaySecond(mixer, cycle, direct);
    // CPU time per second of sound, in percent: the share of one core it takes.
    state.counters["core_percent"] = benchmark::Counter(
        double(state.iterations()) / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SixChannels)->Arg(0)->Arg(1)->ArgName("direct")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
