// One row of the picture scaled for the window: nearest neighbour, each output pixel from the
// source pixel under its centre; and a scanline's row, darkened.
#pragma once
#include "hosts/qt/Settings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessel {

class TRowScaler {
  public:
    // The source pixels handed to Scale are followed by this many more, of any value.
    static constexpr int Padding = 4;

    // For rows of `sourceWidth` pixels scaled to `width`; does nothing when they are as before.
    void Prepare(int sourceWidth, int width);
    void Scale(const uint32_t* in, uint32_t* out) const;

  private:
    int sourceWidth_ = -1, width_ = -1;
    std::vector<int> from_; // for each output pixel, its source pixel
    // Where the picture is not made smaller, four output pixels come from four source pixels
    // or fewer, side by side: one shuffle of their 16 bytes from the first of them.
    std::vector<int> groupFrom_;
    std::vector<std::array<uint8_t, 16>> groupShuffle_;
};

// `width` pixels of `in` into `out`, each colour a quarter or a half darker (Off: as they are).
void DarkenRow(const uint32_t* in, uint32_t* out, int width, Scanlines level);

} // namespace tessel
