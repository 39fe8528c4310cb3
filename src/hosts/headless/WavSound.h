// A sound device that records the mixer's output into a WAV file as it is made, in step with
// emulated time, for the headless runner: the same ROM and frames always give the same bytes.
// It writes to a temporary file beside the target and renames it over the target only when
// Finish succeeds, so a failed or cut-short recording leaves no partial file.
#pragma once
#include "sound/Mixer.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tessel {

class WavSoundDevice final : public Mixer {
  public:
    // The most sample bytes a WAV file can describe: its sizes are 32-bit.
    static constexpr uint64_t MaxDataBytes = 0xFFFFFFFFull - 36;

    WavSoundDevice(int formatIndex, std::string path);
    ~WavSoundDevice() override; // an unfinished recording is removed
    WavSoundDevice(const WavSoundDevice&) = delete;
    WavSoundDevice& operator=(const WavSoundDevice&) = delete;

    bool Initialised() override { return error_.empty(); }
    bool SetFormat(int rate, int bits, int channels) override;
    // Completes the header and puts the file in place; false, with Error() saying why, when
    // anything went wrong on the way.
    bool Finish();
    const std::string& Error() const { return error_; }
    uint64_t DataBytes() const { return data_; }

  protected:
    void Output(const uint8_t* bytes, size_t count) override;

  private:
    bool Start();
    void Fail(const std::string& why);
    void Discard();

    std::string path_, temporary_, error_;
    std::FILE* file_ = nullptr;
    uint64_t data_ = 0;
};

} // namespace tessel
