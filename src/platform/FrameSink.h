// A finished picture as the video controller hands it over at the end of each frame, and the
// places it goes: the frame sink (the controller's presenter) and the display behind it.
#pragma once
#include <cstdint>

namespace tessel {

// The colour encoder's pixel clocks: the master clock of 21.477 MHz divided by 4, 3 and 2.
constexpr int32_t DotClock5Mhz = 5369318, DotClock7Mhz = 7159090, DotClock10Mhz = 10738635;

// A dot's width for a line's height of 1 as a television shows it: the NTSC dot rate whose dots
// are square on a 4:3 picture of 240 lines (135/22 MHz) over the dot clock (a 5.37 MHz dot is 8/7
// as wide as high, 7.16 MHz 6/7, 10.74 MHz 4/7).
constexpr double TelevisionDotAspect(int32_t dotClock) {
    return dotClock <= 0 ? 1.0 : 135e6 / 22 / dotClock;
}

// The largest frame: 512 dots (10.74 MHz) by 240 lines.
constexpr int32_t MaxFrameWidth = 512, MaxFrameHeight = 240;

// A frame's pixels stay as they are until the next frame is handed over; a display that shows
// them later, or on another thread, copies them.
struct VideoFrame {
    const uint16_t* pixels = nullptr; // pixel (0,0); null when the frame was not drawn (skipped)
    int32_t width = 0;                // pixels per line
    int32_t height = 0;               // lines
    int32_t pitch = 0;                // pixels (not bytes) from the start of one line to the next
    int32_t dotClock = 0;             // pixels per second: with the line rate it gives the pixel aspect
};

// Receives every emulated frame on the worker thread, drawn or skipped, and decides whether the
// next frame is drawn: returns true when the next one is to be skipped.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual bool FrameDone(const VideoFrame& frame) = 0;
};

// Frames are RGB565; the smallest surface the window's full screen needs is 352 x 242.
constexpr int SurfaceWidth = 352;
constexpr int SurfaceHeight = 242;
constexpr uint32_t SurfaceRedMask = 0xF800, SurfaceGreenMask = 0x07E0, SurfaceBlueMask = 0x001F;

} // namespace tessel
