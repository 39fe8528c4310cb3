// The mixer with its output kept in memory, for tests that measure what a program played.
#pragma once
#include "sound/Mixer.h"

#include <cstdint>
#include <vector>

namespace tessel::test {

class RecordedSound final : public Mixer {
  public:
    explicit RecordedSound(int formatIndex) : Mixer(formatIndex) {}
    std::vector<uint8_t> samples; // every byte rendered so far, in the output format

  protected:
    void Output(const uint8_t* bytes, size_t count) override {
        samples.insert(samples.end(), bytes, bytes + count);
    }
};

} // namespace tessel::test
