// A display whose surfaces are plain memory: the back surface is drawn into, Flip copies it to
// the presented picture and counts presentations.
#pragma once
#include "platform/Platform.h"

#include <array>
#include <cstdint>

namespace tessel {

class MemorySurface final : public Display {
  public:
    using Pixels = std::array<uint16_t, SurfaceWidth * SurfaceHeight>;
    bool Lock(uint16_t*& pixels, int& pitch) override {
        pixels = back_.data();
        pitch = SurfaceWidth * 2;
        return true;
    }
    void Unlock() override {}
    void Flip() override {
        front_ = back_;
        ++flips_;
    }
    void WaitForVerticalBlank() override {}

    const Pixels& Presented() const { return front_; }
    int Flips() const { return flips_; }

  private:
    Pixels back_{};
    Pixels front_{};
    int flips_ = 0;
};

} // namespace tessel
