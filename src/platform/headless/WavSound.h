// Placeholder: a sound device that records the mixed output into a WAV file in step with
// emulated time. The sound work replaces it.
#pragma once
#include "platform/Platform.h"

#include <string>

namespace tessel {

class WavSoundDevice final : public SoundDevice {
  public:
    explicit WavSoundDevice(int formatIndex) : formatIndex_(formatIndex) {}
    bool Initialised() override { return false; }
    std::unique_ptr<SoundBuffer> CreateBuffer() override { return nullptr; }
    bool SetFormat(int, int, int) override { return false; }
    // Mixes `cycles` of emulated time (CyclesPerFrame x 60 cycles a second) into the recording.
    void Advance(int64_t) {}
    bool Save(const std::string&) { return false; }

  private:
    int formatIndex_;
};

} // namespace tessel
