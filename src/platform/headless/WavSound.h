// A sound device that records the mixer's output in step with emulated time, for the headless
// runner and tests: the same ROM and frames always give the same bytes.
#pragma once
#include "platform/Mixer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

class WavSoundDevice final : public Mixer {
  public:
    explicit WavSoundDevice(int formatIndex) : Mixer(formatIndex) {}
    // Mixes `cycles` of emulated time (CyclesPerFrame x 60 cycles a second) into the recording.
    void Advance(int64_t cycles);
    // A frame hook for PceRunHere: records one emulated frame of the device given as context.
    static void AdvanceFrame(void* device);
    bool Save(const std::string& path) const;
    // The recording so far, in the output format (a format change starts a new recording).
    const std::vector<uint8_t>& Samples() const { return samples_; }
    bool SetFormat(int rate, int bits, int channels) override;

  private:
    std::vector<uint8_t> samples_;
    int64_t cycles_ = 0;      // emulated time recorded so far
    int64_t framesMixed_ = 0; // output frames recorded so far
};

} // namespace tessel
