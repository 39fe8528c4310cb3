// The machine's frame sink: each finished frame polls the pads, counts towards the frame rate
// (posted to the window once a second) and is shown no faster than the console shows frames
// (59.83 a second); a frame that ends late makes the next ones skipped until the machine has
// caught up.
#pragma once
#include "platform/FrameSink.h"

#include <cstdint>

namespace tessel {

// Pacing values, in counter ticks, and the frame rate. They follow the host's clock, so none of
// them is part of the saved state: a state holds only what the emulation itself determines.
struct PacingState {
    int64_t FramePeriod;   // ticks per frame; 0 until the first PaceFrame
    int64_t FrameDeadline; // counter time at which the current frame began
    int64_t SleepLimit;    // below this much elapsed time more than a quarter frame is left
    int64_t LastElapsed;   // ticks from the deadline to the last PaceFrame's measurement
    int32_t SkipCount;     // late frames in a row while skipping
    uint32_t FpsTick;      // clock milliseconds at the start of the current second
    int32_t FpsFrames;     // frames presented in it so far
    int32_t Fps;           // frames presented in the last whole second
    int32_t Speed;         // what FramePeriod was computed for: 1-4 times as fast, 0 unlimited
};
extern PacingState Pacing;

constexpr int32_t MaxSkippedFrames = 10;

FrameSink& Presenter();
// Installed with the devices: the presenter becomes the video's frame sink, joins the reset and
// resume lists and resets.
void PresenterInstall();
// Fast-forward (any thread; taken at the next frame): 1 is normal speed, 2-4 that many times as
// fast, 0 as fast as the machine goes (no waiting at all).
void PresenterSetSpeed(int32_t speed);
// Waits for the frame's due time (not for a skipped frame) and advances the deadline.
void PaceFrame(bool skipped);
// The next `frames` frames are run ahead: neither polled nor paced nor counted, and only the last
// is shown (0: the frames are the machine's own again). With run-ahead on, the machine's own
// frames are polled, paced and counted, and not shown.
void PresenterRunAhead(int frames);
// After a pause: the frame-rate second and the pacing clock start again from now.
void ResumePacing();
// With the video reset: frame-rate counting restarts and the display shows black.
void PresenterReset();

} // namespace tessel
