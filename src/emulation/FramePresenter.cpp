#include "emulation/FramePresenter.h"

#include "cpu/CPU.h"
#include "emulation/RunAhead.h"
#include "io/Clock.h"
#include "io/IO.h"
#include "io/IO_Joystick.h"
#include "platform/Platform.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/Picture.h"

#include <atomic>
#include <cmath>

namespace tessel {

PacingState Pacing;

namespace {
std::atomic<int32_t> RequestedSpeed{1};
int AheadLeft = 0; // frames still to run ahead

Clock& TheClock() {
    return *Host().clock;
}

// Counts presented frames; the frame that closes a second is counted in neither second.
void CountFrameRate() {
    Clock& clock = TheClock();
    if (clock.TickMs() - Pacing.FpsTick < 1000) {
        ++Pacing.FpsFrames;
        return;
    }
    Pacing.FpsTick = clock.TickMs();
    Pacing.Fps = Pacing.FpsFrames;
    Pacing.FpsFrames = 0;
    if (MessageTarget* target = Host().messages) {
        uint32_t unclaimed = (UnclaimedReads + UnclaimedWrites) & 0xFFFF;
        target->Post(StatusMessage, static_cast<uint32_t>(CycleCounter),
                     (static_cast<uint32_t>(Pacing.Fps) & 0xFFFF) | (unclaimed << 16));
    }
}

// Sleeps to just before the deadline, then reads the counter until it is reached.
void WaitForDeadline(Clock& clock) {
    int64_t due = Pacing.FrameDeadline + Pacing.FramePeriod;
    clock.SleepUntil(due);
    while (clock.Counter() - Pacing.FrameDeadline < Pacing.FramePeriod) {
    }
}

// At most ten late frames in a row are skipped; then the pacing clock restarts from now.
// Returns whether the next frame is skipped.
bool CheckLate() {
    bool late = Pacing.LastElapsed > 2 * Pacing.FramePeriod;
    if (!late) {
        Pacing.SkipCount = 0;
        return false;
    }
    if (++Pacing.SkipCount <= MaxSkippedFrames) return true;
    Pacing.SkipCount = 0;
    Pacing.FrameDeadline = TheClock().Counter() + Pacing.FramePeriod;
    return false;
}

void Show(const VideoFrame& frame) {
    if (Display* display = Host().display; display && frame.pixels) display->Present(frame);
}

// Only the last frame run ahead is drawn and shown.
bool AheadFrameDone(const VideoFrame& frame) {
    if (--AheadLeft == 0) Show(frame);
    return AheadLeft > 1;
}

class FramePresenter final : public FrameSink {
  public:
    bool FrameDone(const VideoFrame& frame) override {
        if (AheadLeft > 0) return AheadFrameDone(frame);
        JoypadPoll();
        bool skipped = frame.pixels == nullptr;
        if (!skipped) CountFrameRate();
        PaceFrame(skipped);
        if (RunAheadShowsReal()) Show(frame);
        return CheckLate();
    }
};

FramePresenter ThePresenter;

} // namespace

FrameSink& Presenter() {
    return ThePresenter;
}

void PresenterInstall() {
    SetFrameSink(&ThePresenter);
    ResetList.push_back(PresenterReset);
    ResumeList.push_back(ResumePacing);
    PresenterReset();
}

void PresenterRunAhead(int frames) {
    AheadLeft = frames;
}

void PresenterSetSpeed(int32_t speed) {
    RequestedSpeed = speed;
}

void PaceFrame(bool skipped) {
    Clock& clock = TheClock();
    if (int32_t speed = RequestedSpeed.load(std::memory_order_relaxed); speed != Pacing.Speed) {
        Pacing.Speed = speed;
        Pacing.FramePeriod = 0; // measured again from now
    }
    if (Pacing.Speed == 0) {
        Pacing.FrameDeadline = clock.Counter();
        Pacing.LastElapsed = 0; // never late
        return;
    }
    if (Pacing.FramePeriod == 0) {
        // The console's own rate; a counter slower than that still gives a period of one count.
        Pacing.FramePeriod = std::llround(double(clock.Frequency()) / (FramesPerSecond * Pacing.Speed));
        if (Pacing.FramePeriod < 1) Pacing.FramePeriod = 1;
        Pacing.FrameDeadline = clock.Counter() - Pacing.FramePeriod;
        Pacing.SleepLimit = Pacing.FramePeriod - Pacing.FramePeriod / 4;
    }
    if (!skipped)
        if (Display* display = Host().display) display->WaitForVerticalBlank();
    Pacing.LastElapsed = clock.Counter() - Pacing.FrameDeadline;
    if (!skipped && Pacing.LastElapsed < Pacing.SleepLimit) WaitForDeadline(clock);
    Pacing.FrameDeadline += Pacing.FramePeriod;
}

void ResumePacing() {
    Clock& clock = TheClock();
    Pacing.FpsTick = clock.TickMs();
    Pacing.FpsFrames = 0;
    Pacing.FrameDeadline = clock.Counter();
    Pacing.SkipCount = 0;
}

void PresenterReset() {
    Pacing.FpsFrames = 0;
    Pacing.Fps = 0;
    Pacing.SkipCount = 0;
    Pacing.FpsTick = TheClock().TickMs();
    static const uint16_t Black[MaxFrameWidth * MaxFrameHeight] = {};
    if (Display* display = Host().display)
        display->Present(
            {Black, CurrentPictureGeometry().width, PictureLines, MaxFrameWidth, PaletteDotClock()});
}

} // namespace tessel
