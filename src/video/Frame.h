// Frame presentation and pacing: the finished picture is copied centred into the display's
// back surface and presented no faster than 60 times a second; late frames are skipped.
#pragma once
#include <cstdint>

namespace tessel {

// Pacing values, in high-resolution counter ticks; not part of the saved state.
struct PacingState {
    int64_t FramePeriod;   // ticks per frame; 0 until the first PaceFrame
    int64_t FrameDeadline; // counter time at which the current frame began
    int64_t SleepLimit;    // below this much elapsed time more than a quarter frame is left
    int64_t LastElapsed;   // ticks from the deadline to the last PaceFrame's measurement
    int32_t SkipCount;     // late frames in a row while skipping
};
extern PacingState Pacing;

constexpr int32_t MaxSkippedFrames = 10;

// Called by VdcLine at the last display line: counts, polls input, presents and paces.
void FrameEnd();
void PaceFrame();
// Copies FrameBuffer lines FirstDrawnLine to LastDrawnLine, DisplayWidth pixels each, centred
// into a 352 x 242 surface whose lines are `pitch` bytes apart.
void CopyFrameToSurface(uint16_t* surface, int pitch);
// After a pause: the frame-rate second and the pacing clock start again from now.
void ResumePacing();
// The video reset's share: frame counters cleared, the back surface blanked and presented.
void FrameReset();

} // namespace tessel
