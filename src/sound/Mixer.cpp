#include "sound/Mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tessel {

namespace {
constexpr int Taps = Mixer::Taps;
constexpr int PhaseBits = 9;
constexpr int Phases = 1 << PhaseBits;
constexpr int FineBits = 32;
constexpr int64_t FineOne = int64_t{1} << FineBits;
constexpr double Pi = 3.14159265358979323846;
constexpr float Centre = 16; // the middle of the 5-bit sample range
// The console's output is AC-coupled: the DC of a sample left standing fades in about 8 ms.
constexpr double DcCutoff = 20; // Hz

double Bessel0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// A unit step band-limited to just under the output's Nyquist frequency, as the differences
// it adds to Taps consecutive output samples, for each of Phases places of the step within a
// sample: a Kaiser-windowed sinc integrated into a step on a grid of Phases points a sample,
// then taken one output sample apart, each row normalised to sum to one.
struct StepKernel {
    alignas(32) float taps[Phases][Taps];
    StepKernel() {
        constexpr double cutoff = 0.44; // of the output rate: the stopband starts at Nyquist
        constexpr double beta = 6.5;    // about 65 dB down in the stopband
        constexpr int points = Taps * Phases;
        const double window0 = Bessel0(beta);
        auto impulse = [&](double x) { // x in output samples from the kernel's centre
            double r = x / (Taps / 2.0);
            if (r <= -1 || r >= 1) return 0.0;
            double w = Bessel0(beta * std::sqrt(1 - r * r)) / window0;
            double s = x == 0 ? 2 * cutoff : std::sin(2 * Pi * cutoff * x) / (Pi * x);
            return s * w;
        };
        // step[j]: the impulse integrated from the kernel's start to j / Phases samples.
        static double step[points + 1];
        step[0] = 0;
        for (int j = 0; j < points; ++j) {
            double x = double(j) / Phases - Taps / 2.0, h = 1.0 / Phases;
            step[j + 1] = step[j] + h / 6 * (impulse(x) + 4 * impulse(x + h / 2) + impulse(x + h));
        }
        for (int p = 0; p < Phases; ++p) {
            double row[Taps], sum = 0;
            for (int k = 0; k < Taps; ++k) {
                int to = (k + 1) * Phases - p, from = std::max(k * Phases - p, 0);
                row[k] = step[std::min(to, points)] - step[from];
                sum += row[k];
            }
            for (int k = 0; k < Taps; ++k)
                taps[p][k] = static_cast<float>(row[k] / sum);
        }
    }
};
const StepKernel& Kernel() {
    static const StepKernel kernel;
    return kernel;
}

// Gains for 0 to SilentSteps - 1 steps of 1.5 dB.
const std::array<float, Mixer::SilentSteps>& StepGains() {
    static const auto gains = [] {
        std::array<float, Mixer::SilentSteps> g{};
        for (int i = 0; i < Mixer::SilentSteps; ++i)
            g[static_cast<size_t>(i)] = static_cast<float>(std::pow(10.0, -1.5 * i / 20));
        return g;
    }();
    return gains;
}

template <typename T> void PutLittle(uint8_t*& out, T value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}
} // namespace

double Mixer::SideGain(int volume, int balance, int mainBalance) {
    int steps = (31 - volume) + 2 * (15 - balance) + 2 * (15 - mainBalance);
    return steps >= SilentSteps ? 0.0 : StepGains()[static_cast<size_t>(steps)];
}

// An 18-bit maximal-length shift register (x^18 + x^11 + 1): 262,143 steps before it repeats.
uint32_t Mixer::NoiseStep(uint32_t lfsr) {
    uint32_t bit = ((lfsr >> 17) ^ (lfsr >> 10)) & 1;
    return ((lfsr << 1) | bit) & 0x3FFFF;
}

int Mixer::NoiseTicks(int frequency) {
    return frequency == 31 ? 32 : 64 * (31 - frequency);
}

Mixer::Mixer(int formatIndex) : format_(SoundFormatAt(formatIndex)) {
    Kernel();
    SetFormat(format_.rate, format_.bits, format_.channels);
}

bool Mixer::SetFormat(int rate, int bits, int channels) {
    int index = FindSoundFormat(rate, bits, channels);
    if (index < 0) return false;
    format_ = SoundFormats[index];
    finePerTick_ = static_cast<int64_t>(std::llround(std::ldexp(double(rate) / SoundClockRate, FineBits)));
    SetPace(pace_);
    dcRate_ = static_cast<float>(1 - std::exp(-2 * Pi * DcCutoff / rate));
    // A new start: nothing half made is kept, every running counter steps a period from now.
    std::memset(left_, 0, sizeof left_);
    std::memset(right_, 0, sizeof right_);
    sumLeft_ = sumRight_ = dcLeft_ = dcRight_ = 0;
    position_ = 0;
    baseFine_ = 0;
    for (int c = 0; c < Voices; ++c) {
        voices_[c].next = Never;
        Refresh(c);
    }
    return true;
}

void Mixer::SetPace(double pace) {
    // The mapping from cycles to output time changes from here on, not before.
    baseFine_ = FineAt(baseCycle_);
    pace_ = pace;
    double perCycle = double(format_.rate) / CyclesPerSecond * pace;
    finePerCycle_ = static_cast<int64_t>(std::llround(std::ldexp(perCycle, FineBits)));
}

int64_t Mixer::FineAt(uint64_t cycle) const {
    return baseFine_ + static_cast<int64_t>(cycle - baseCycle_) * finePerCycle_;
}

void Mixer::Change(uint64_t cycle, const SoundChange& change) {
    Restart(cycle);
    if (queued_ == QueueSize) Render(cycle);
    queue_[queued_++] = Queued{cycle, change};
}

void Mixer::Advance(uint64_t cycle) {
    Restart(cycle);
    Render(cycle);
}

// Emulated time that goes back belongs to a machine installed afresh: its time starts now.
void Mixer::Restart(uint64_t cycle) {
    uint64_t last = queued_ ? queue_[queued_ - 1].cycle : baseCycle_;
    if (cycle >= last) return;
    Render(last);
    baseCycle_ = cycle;
    baseFine_ = position_;
}

void Mixer::Output(const uint8_t*, size_t) {}

// Everything queued, each change at its moment, then on to `cycle`; every finished sample
// goes out.
void Mixer::Render(uint64_t cycle) {
    if (muted_) return Skip(cycle);
    for (int i = 0; i < queued_; ++i) {
        Reach(FineAt(queue_[i].cycle));
        Apply(queue_[i].change);
    }
    queued_ = 0;
    Reach(FineAt(cycle));
    Emit(static_cast<int>(position_ >> FineBits));
    baseFine_ = FineAt(cycle);
    baseCycle_ = cycle;
}

// Render without making a sound: each change at its moment, the counters stepped on in bulk.
void Mixer::Skip(uint64_t cycle) {
    for (int i = 0; i < queued_; ++i) {
        Jump(FineAt(queue_[i].cycle));
        Apply(queue_[i].change);
    }
    queued_ = 0;
    Jump(FineAt(cycle));
    baseFine_ = FineAt(cycle);
    baseCycle_ = cycle;
}

// Every running counter on to its first step at or after `fine` (the noise and the modulated
// pitch as if unmodulated: nobody hears them), and the output time there.
void Mixer::Jump(int64_t fine) {
    for (int c = 0; c < Voices; ++c) {
        Voice& v = voices_[c];
        if (v.next >= fine) continue;
        int64_t step = StepFine(c);
        int64_t steps = (fine - v.next + step - 1) / step;
        v.index = static_cast<uint8_t>((v.index + steps) & 31);
        v.next += steps * step;
    }
    position_ = std::max(fine, position_);
    Drop(static_cast<int>(position_ >> FineBits));
}

// Finished samples let go unheard; the sums keep the level for when they are heard again.
void Mixer::Drop(int samples) {
    for (int n; samples > 0; samples -= n) {
        n = std::min(samples, Chunk);
        for (int i = 0; i < n; ++i) {
            sumLeft_ += left_[i];
            sumRight_ += right_[i];
        }
        Shift(n);
    }
}

// Synthesises up to `fine`, a chunk at a time; a time already passed is now.
void Mixer::Reach(int64_t fine) {
    constexpr int64_t chunk = int64_t{Chunk} << FineBits;
    while (fine >= chunk) {
        Synthesize(chunk);
        Emit(Chunk);
        fine -= chunk;
    }
    Synthesize(std::max(fine, position_));
}

void Mixer::Synthesize(int64_t until) {
    if (Modulating()) {
        RunModulated(until);
    } else {
        RunVoice(0, until);
        RunVoice(1, until);
    }
    for (int c = 2; c < Voices; ++c)
        RunVoice(c, until);
    position_ = until;
}

void Mixer::RunVoice(int c, int64_t until) {
    Voice& v = voices_[c];
    if (v.next >= until) return;
    int64_t step = StepFine(c);
    if (v.noise & 0x80 && c >= 4) {
        for (; v.next < until; v.next += step) {
            v.lfsr = NoiseStep(v.lfsr);
            Put(c, Heard(c), v.next);
        }
        return;
    }
    if (c == 1 && Modulating()) { // the modulator is not heard: only its counter runs
        int64_t steps = (until - v.next + step - 1) / step;
        v.index = static_cast<uint8_t>((v.index + steps) & 31);
        v.next += steps * step;
        return;
    }
    // A fundamental above Nyquist is heard only as the waveform's mean (see Heard).
    if (32 * step < 2 * FineOne) {
        int64_t steps = (until - v.next + step - 1) / step;
        v.index = static_cast<uint8_t>((v.index + steps) & 31);
        v.next += steps * step;
        return;
    }
    for (; v.next < until; v.next += step) {
        v.index = (v.index + 1) & 31;
        Put(c, Heard(c), v.next);
    }
}

// Channel 1's waveform, signed about its centre and scaled by the LFO control's depth (1, 4
// or 16 times, as measured on the console), is added to channel 0's period at each of channel
// 0's steps.
void Mixer::RunModulated(int64_t until) {
    Voice& carrier = voices_[0];
    Voice& modulator = voices_[1];
    static constexpr int Shift[4] = {0, 0, 2, 4};
    for (;;) {
        int64_t at = std::min(carrier.next, modulator.next);
        if (at >= until) return;
        if (modulator.next <= carrier.next) {
            modulator.index = (modulator.index + 1) & 31;
            modulator.next += StepFine(1);
            continue;
        }
        carrier.index = (carrier.index + 1) & 31;
        Put(0, Heard(0), carrier.next);
        int offset = (modulator.wave[modulator.index] - 16) * (1 << Shift[lfoControl_ & 3]);
        int period = (carrier.period + offset) & 0xFFF;
        carrier.next += (period ? period : 4096) * finePerTick_;
    }
}

// The finished samples out in the output format; what is still being made moves to the front.
void Mixer::Emit(int samples) {
    if (samples <= 0) return;
    const bool stereo = format_.channels == 2, wide = format_.bits == 16;
    const double scale = Headroom / Centre;
    uint8_t* out = bytes_;
    auto nearest = [](double x) { return static_cast<int32_t>(x + (x < 0 ? -0.5 : 0.5)); }; // as lround
    auto put = [&](double level) {
        level = std::clamp(level * scale, -1.0, 1.0);
        if (wide)
            PutLittle(out, static_cast<int16_t>(nearest(level * 32767)));
        else
            PutLittle(out, static_cast<uint8_t>(nearest(128 + level * 127)));
    };
    for (int i = 0; i < samples; ++i) {
        sumLeft_ += left_[i];
        sumRight_ += right_[i];
        dcLeft_ += (sumLeft_ - dcLeft_) * dcRate_;
        dcRight_ += (sumRight_ - dcRight_) * dcRate_;
        double l = sumLeft_ - dcLeft_, r = sumRight_ - dcRight_;
        if (stereo) {
            put(l);
            put(r);
        } else {
            put((l + r) / 2);
        }
    }
    Output(bytes_, static_cast<size_t>(out - bytes_));
    Shift(samples);
}

// What is still being made moves to the front, time with it.
void Mixer::Shift(int samples) {
    std::memmove(left_, left_ + samples, Taps * sizeof(float));
    std::memmove(right_, right_ + samples, Taps * sizeof(float));
    std::memset(left_ + Taps, 0, static_cast<size_t>(samples) * sizeof(float));
    std::memset(right_ + Taps, 0, static_cast<size_t>(samples) * sizeof(float));
    int64_t shift = int64_t{samples} << FineBits;
    position_ -= shift;
    baseFine_ -= shift;
    for (Voice& v : voices_)
        if (v.next != Never) v.next -= shift;
}

void Mixer::Apply(const SoundChange& change) {
    int c = change.channel % Voices;
    Voice& v = voices_[c];
    switch (change.field) {
    case SoundField::MainBalance: mainBalance_ = change.value; break;
    case SoundField::LfoFrequency: lfoFrequency_ = change.value; break;
    case SoundField::LfoControl:
        lfoControl_ = change.value;
        if (lfoControl_ & 0x80) voices_[1].index = 0;
        break;
    case SoundField::Period: {
        int period = (change.index & 15) << 8 | change.value;
        v.period = static_cast<uint16_t>(period ? period : 4096);
        break;
    }
    case SoundField::Control: v.control = change.value; break;
    case SoundField::Balance: v.balance = change.value; break;
    case SoundField::Wave:
        v.wave[change.index & 31] = change.value & 31;
        v.index = (change.index + 1) & 31;
        break;
    case SoundField::WaveIndex: v.index = change.index & 31; break;
    case SoundField::Level: v.level = change.value & 31; break;
    case SoundField::Noise: v.noise = change.value; break;
    }
    if (change.field == SoundField::MainBalance || change.field == SoundField::LfoControl ||
        change.field == SoundField::LfoFrequency) {
        for (int i = 0; i < Voices; ++i)
            Refresh(i);
    } else {
        Refresh(c);
    }
}

// After a change: the counter runs or halts as the new state says, and what the voice puts
// out follows at once.
void Mixer::Refresh(int c) {
    Voice& v = voices_[c];
    if (!Running(c))
        v.next = Never;
    else if (v.next == Never)
        v.next = position_ + StepFine(c);
    int volume = v.control & 31;
    v.gainLeft = static_cast<float>(SideGain(volume, v.balance >> 4, mainBalance_ >> 4));
    v.gainRight = static_cast<float>(SideGain(volume, v.balance & 15, mainBalance_ & 15));
    Put(c, Heard(c), position_);
}

void Mixer::Put(int c, float out, int64_t at) {
    Voice& v = voices_[c];
    float left = out * v.gainLeft, right = out * v.gainRight;
    float oldLeft = v.out * v.gainLeft, oldRight = v.out * v.gainRight;
    v.out = out;
    if (left != oldLeft || right != oldRight) Step(at, left - oldLeft, right - oldRight);
}

void Mixer::Step(int64_t at, float left, float right) {
    int64_t rounded = at + (int64_t{1} << (FineBits - PhaseBits - 1));
    int n = static_cast<int>(rounded >> FineBits);
    const float* taps = Kernel().taps[(rounded >> (FineBits - PhaseBits)) & (Phases - 1)];
    float* l = left_ + n;
    float* r = right_ + n;
    for (int k = 0; k < Taps; ++k) {
        l[k] += left * taps[k];
        r[k] += right * taps[k];
    }
}

// The counter steps while the channel is on and plays its waveform or noise; direct output and
// channel 1 held by the LFO control's bit 7 keep it still.
bool Mixer::Running(int c) const {
    const Voice& v = voices_[c];
    if (!(v.control & 0x80) || (v.control & 0x40)) return false;
    return !(c == 1 && (lfoControl_ & 0x80));
}

bool Mixer::Modulating() const {
    return (lfoControl_ & 3) != 0;
}

int64_t Mixer::StepFine(int c) const {
    const Voice& v = voices_[c];
    if (c >= 4 && (v.noise & 0x80)) return NoiseTicks(v.noise & 31) * finePerTick_;
    if (c == 1 && Modulating())
        return int64_t{v.period} * (lfoFrequency_ ? lfoFrequency_ : 256) * finePerTick_;
    return int64_t{v.period} * finePerTick_;
}

float Mixer::Heard(int c) const {
    const Voice& v = voices_[c];
    if (!(v.control & 0x80)) return 0;
    if (v.control & 0x40) return v.level - Centre;
    if (c >= 4 && (v.noise & 0x80)) return (v.lfsr & 1 ? 31 : 0) - Centre;
    if (c == 1 && Modulating()) return 0;
    if (c != 0 || !Modulating()) {
        if (32 * StepFine(c) < 2 * FineOne) {
            int sum = 0;
            for (uint8_t s : v.wave)
                sum += s;
            return sum / 32.0f - Centre;
        }
    }
    return v.wave[v.index] - Centre;
}

} // namespace tessel
