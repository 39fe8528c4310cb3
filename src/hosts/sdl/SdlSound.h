// Real sound output: the mixer renders on the emulation side into a ring of output frames and
// SDL2's audio thread plays them from it; the only meeting point is the ring's two atomic
// counters. The mixer's pace follows the ring's level, so emulated and real time never drift
// apart. When SDL has no audio device the device reports itself uninitialised and the machine
// runs silent.
#pragma once
#include "sound/Mixer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tessel {

class SdlSoundDevice final : public Mixer {
  public:
    explicit SdlSoundDevice(int formatIndex);
    ~SdlSoundDevice() override;

    bool Initialised() override { return device_ != 0; }
    // Reopens the device in the new format; false (and no device) when that fails.
    bool SetFormat(int rate, int bits, int channels) override;

    // Output frames waiting in the ring for the audio thread (any thread).
    int Waiting() const;
    // While the game runs fast (any thread): its sound played that many times as fast, higher
    // by as much; 0 mutes it. 1 is normal play.
    void SetSpeed(double speed) { speed_ = speed; }

  protected:
    void Output(const uint8_t* bytes, size_t count) override;

  private:
    static void Pull(void* self, uint8_t* stream, int length);
    void Open();
    void Close();
    void Play(uint8_t* stream, int length);

    static constexpr size_t RingBytes = 1 << 16; // 0.37 s at 44100 x 16 x 2
    bool subsystem_ = false;                     // SDL's audio subsystem was started by us
    uint32_t device_ = 0;                        // SDL_AudioDeviceID, 0 when none is open
    int frameBytes_ = 1;
    uint8_t silence_ = 0;
    int target_ = 0;       // frames the ring is kept at: two of SDL's pulls
    bool playing_ = false; // the audio thread plays from the ring (false: it waits for the target)
    std::unique_ptr<uint8_t[]> ring_;
    std::atomic<uint64_t> written_{0}, read_{0}; // bytes into and out of the ring, ever
    std::atomic<double> speed_{1};
};

} // namespace tessel
