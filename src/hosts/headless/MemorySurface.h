// A display whose picture is plain memory: it keeps the last presented frame whole, as the
// video unit handed it over (before the first one, a black 256 x 240 picture). It keeps the
// frame itself, not a copy: a frame's pixels stay as they are until the next one is handed over,
// and a headless run looks at its picture only at the end.
#pragma once
#include "platform/Platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessel {

class MemorySurface final : public Display {
  public:
    void Present(const VideoFrame& frame) override {
        if (!frame.pixels) return;
        frame_ = frame;
        frame_.width = std::clamp(frame.width, 0, MaxFrameWidth);
        frame_.height = std::clamp(frame.height, 0, MaxFrameHeight);
    }
    void WaitForVerticalBlank() override {}

    // Width() x Height() pixels, line after line.
    const uint16_t* Presented() const {
        packed_.resize(static_cast<size_t>(frame_.width) * frame_.height);
        for (int32_t y = 0; y < frame_.height; ++y)
            std::memcpy(&packed_[static_cast<size_t>(y) * frame_.width], Line(y),
                        static_cast<size_t>(frame_.width) * sizeof(uint16_t));
        return packed_.data();
    }
    int32_t Width() const { return frame_.width; }
    int32_t Height() const { return frame_.height; }
    uint16_t At(int32_t x, int32_t y) const { return Line(y)[x]; }

  private:
    static constexpr uint16_t Black[MaxFrameWidth] = {};
    const uint16_t* Line(int32_t y) const {
        return frame_.pixels + static_cast<std::ptrdiff_t>(y) * frame_.pitch;
    }

    VideoFrame frame_{Black, 256, 240, 0, DotClock5Mhz}; // pitch 0: every line is the black one
    mutable std::vector<uint16_t> packed_;
};

} // namespace tessel
