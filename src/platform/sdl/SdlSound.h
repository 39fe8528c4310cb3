// Real sound output: SDL2's audio thread pulls the mixer's output in the chosen format. When
// SDL has no audio device the device reports itself uninitialised and the machine runs silent.
#pragma once
#include "platform/Mixer.h"

#include <cstdint>

namespace tessel {

class SdlSoundDevice final : public Mixer {
  public:
    explicit SdlSoundDevice(int formatIndex);
    ~SdlSoundDevice() override;

    bool Initialised() override { return device_ != 0; }
    // Reopens the device in the new format; false (and no device) when that fails.
    bool SetFormat(int rate, int bits, int channels) override;

  private:
    static void Pull(void* self, uint8_t* stream, int length);
    void Open();
    void Close();

    bool subsystem_ = false; // SDL's audio subsystem was started by us
    uint32_t device_ = 0;    // SDL_AudioDeviceID, 0 when none is open
    int frameBytes_ = 1;
};

} // namespace tessel
