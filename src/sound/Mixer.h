// The software mixer behind every sound device: it plays the console's six channels from
// their state and a queue of changes stamped with their emulated cycle, at the output rate, as
// band-limited steps (so nothing above the output's Nyquist frequency folds back), at the
// console's levels, and hands the result over in one of the twelve output formats. It runs
// wholly on the emulation side: no lock, no allocation, no virtual call per sample.
#pragma once
#include "io/Clock.h"
#include "platform/Platform.h"
#include "platform/SoundFormats.h"

#include <cstddef>
#include <cstdint>

namespace tessel {

constexpr int64_t SoundClockRate = 3579545; // the generator's clock, ticks per second

class Mixer : public SoundDevice {
  public:
    static constexpr int Voices = 6;
    // One voice at full level reaches a sixth of full scale, so all six together just fit, as
    // in the console's own sum of them.
    static constexpr double Headroom = 1.0 / 6;
    // Summed attenuation, in steps of 1.5 dB, at which a voice falls silent.
    static constexpr int SilentSteps = 31;
    static constexpr int Taps = 32;            // a step's length in output samples
    static constexpr int Delay = Taps / 2 - 1; // samples from a change to its half-way point

    explicit Mixer(int formatIndex);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool Initialised() override { return true; }
    // Takes one of the twelve formats (anything else is refused and the format stays); the
    // output starts afresh, the channels keep their state.
    bool SetFormat(int rate, int bits, int channels) override;
    void Change(uint64_t cycle, const SoundChange& change) override;
    void Advance(uint64_t cycle) override;

    SoundFormat Format() const { return format_; }
    int FrameBytes() const { return format_.channels * format_.bits / 8; }
    // Output time per emulated cycle as a multiple of the nominal (1): a device that plays in
    // real time nudges it to keep its buffer filled.
    void SetPace(double pace);
    // While muted nothing is made or handed over (a frontend that plays no sound): changes still
    // take effect and the counters keep time, so that what is heard again is as it would have been.
    void SetMuted(bool muted) { muted_ = muted; }

    // Linear gain of a voice's side for its volume (0-31), balance and main-balance nibbles.
    static double SideGain(int volume, int balance, int mainBalance);
    // Generator ticks between two steps of the noise at noise frequency f (0-31).
    static int NoiseTicks(int frequency);
    // The noise generator's shift register one step on; its bit 0 is the noise heard.
    static uint32_t NoiseStep(uint32_t lfsr);

  protected:
    // The rendered sound, whole frames in the output format, as it is made.
    virtual void Output(const uint8_t* bytes, size_t count);

  private:
    static constexpr int Chunk = 2048;     // output samples made at most in one pass
    static constexpr int QueueSize = 4096; // changes kept before they are rendered
    static constexpr int64_t Never = INT64_MAX;

    struct Voice {
        uint16_t period = 4096; // in ticks; the register's 0 is 4096
        uint8_t control = 0, balance = 0, noise = 0, index = 0, level = 0;
        uint8_t wave[32] = {};
        uint32_t lfsr = 1;
        int64_t next = Never; // when the counter next steps (fine time), Never while halted
        float out = 0;        // what the voice puts out now, relative to the centre line
        float gainLeft = 0, gainRight = 0;
    };
    struct Queued {
        uint64_t cycle;
        SoundChange change;
    };

    int64_t FineAt(uint64_t cycle) const;
    void Restart(uint64_t cycle);
    void Render(uint64_t cycle);
    void Reach(int64_t fine);
    void Synthesize(int64_t until);
    void RunVoice(int c, int64_t until);
    void RunModulated(int64_t until);
    void Emit(int samples);
    void Skip(uint64_t cycle);
    void Jump(int64_t fine);
    void Drop(int samples);
    void Shift(int samples);
    void Apply(const SoundChange& change);
    void Refresh(int c);
    void Put(int c, float out, int64_t at);
    void Step(int64_t at, float left, float right);

    bool Running(int c) const;
    bool Modulating() const; // channel 1 drives channel 0's frequency
    int64_t StepFine(int c) const;
    float Heard(int c) const;

    SoundFormat format_;
    int64_t finePerTick_ = 0;  // output samples per generator tick, 32 fraction bits
    int64_t finePerCycle_ = 0; // output samples per processor cycle, 32 fraction bits
    double pace_ = 1;
    bool muted_ = false;
    float dcRate_ = 0;
    uint64_t baseCycle_ = 0; // FineAt(baseCycle_) == baseFine_
    int64_t baseFine_ = 0;
    int64_t position_ = 0; // synthesised up to here; sample 0 of the buffers is time 0
    Voice voices_[Voices];
    uint8_t mainBalance_ = 0, lfoFrequency_ = 0, lfoControl_ = 0;
    Queued queue_[QueueSize];
    int queued_ = 0;
    float left_[Chunk + Taps + 1] = {}, right_[Chunk + Taps + 1] = {}; // steps, as differences
    double sumLeft_ = 0, sumRight_ = 0, dcLeft_ = 0, dcRight_ = 0;
    uint8_t bytes_[Chunk * 4];
};

} // namespace tessel
