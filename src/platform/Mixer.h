// The software mixer behind the sound device: it plays any number of looping 1024-byte
// unsigned 8-bit buffers, each at its own rate, volume and pan, and mixes them into one of the
// twelve output formats. Buffer changes come from the emulation thread and reach the mixing
// thread only through a short lock at Unlock and at the start of each Render.
#pragma once
#include "platform/Platform.h"
#include "platform/SoundFormats.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tessel {

class Mixer : public SoundDevice {
  public:
    static constexpr uint32_t MaxRate = 4000000; // faster requests are refused: the rate stays
    static constexpr int32_t Silence = -10000;   // hundredths of a decibel
    // The console's six voices at full level together just reach full scale, as in the console's
    // own sum of them; one voice alone plays at a sixth. Without it, music with four or five loud
    // voices clips a fifth of its samples.
    static constexpr double Headroom = 1.0 / 6;

    explicit Mixer(int formatIndex);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool Initialised() override { return true; }
    std::unique_ptr<SoundBuffer> CreateBuffer() override;
    // Takes one of the twelve formats; anything else is refused and the format stays.
    bool SetFormat(int rate, int bits, int channels) override;

    SoundFormat Format() const;
    int FrameBytes() const; // bytes of one output frame (all channels)
    // Mixes `frames` frames of output in the current format into `out` (the mixing thread).
    void Render(uint8_t* out, int frames);

  private:
    class Voice;
    void Detach(Voice* voice);
    void TakeSnapshots(); // copies what the emulation thread changed into the mixing side

    mutable std::mutex
        render_;       // held for a whole Render; taken by buffer creation, release and format changes
    std::mutex state_; // held only to copy buffer content and settings across threads
    SoundFormat format_;
    std::vector<Voice*> voices_; // changed only while holding both locks
};

// Linear gain for a level in hundredths of a decibel; 0 at or below Mixer::Silence.
double DecibelGain(int32_t hundredths);

} // namespace tessel
