#include "video/Frame.h"

#include "cpu/CPU.h"
#include "io/IO.h"
#include "io/IO_Joystick.h"
#include "platform/Platform.h"
#include "video/Background.h"
#include "video/IO_Video.h"

#include <cstring>

namespace tessel {

PacingState Pacing;

namespace {

Clock& TheClock() {
    return *Host().clock;
}

// Counts presented frames; the frame that closes a second is counted in neither second.
void CountFrameRate() {
    Clock& clock = TheClock();
    if (clock.TickMs() - Vdc.FpsTick < 1000) {
        ++Vdc.FpsFrames;
        return;
    }
    Vdc.FpsTick = clock.TickMs();
    Vdc.Fps = Vdc.FpsFrames;
    Vdc.FpsFrames = 0;
    if (MessageTarget* target = Host().messages) {
        uint32_t unclaimed = (UnclaimedReads + UnclaimedWrites) & 0xFFFF;
        target->Post(StatusMessage, static_cast<uint32_t>(CycleCounter),
                     (static_cast<uint32_t>(Vdc.Fps) & 0xFFFF) | (unclaimed << 16));
    }
}

void CopyToDisplay(Display& display) {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    if (!display.Lock(pixels, pitch)) return;
    CopyFrameToSurface(pixels, pitch);
    display.Unlock();
}

// Waits in whole milliseconds for all but the last one, then on the counter.
void WaitForDeadline(Clock& clock) {
    int64_t remaining = Pacing.FramePeriod - Pacing.LastElapsed;
    int64_t ms = remaining * 1000 / 60 / Pacing.FramePeriod;
    if (ms > 1) clock.SleepMs(static_cast<uint32_t>(ms - 1));
    while (clock.Counter() - Pacing.FrameDeadline < Pacing.FramePeriod) {
    }
}

// At most ten late frames in a row are skipped; then the pacing clock restarts from now.
void CheckLate() {
    bool late = Pacing.LastElapsed > 2 * Pacing.FramePeriod;
    Vdc.FrameSkip = late;
    if (!late) {
        Pacing.SkipCount = 0;
        return;
    }
    if (++Pacing.SkipCount > MaxSkippedFrames) {
        Pacing.SkipCount = 0;
        Vdc.FrameSkip = 0;
        Pacing.FrameDeadline = TheClock().Counter() + Pacing.FramePeriod;
    }
}

} // namespace

void FrameEnd() {
    ++Vdc.FrameCounter;
    JoypadPoll();
    if (Vdc.FrameSkip) {
        PaceFrame();
    } else {
        CountFrameRate();
        Display* display = Host().display;
        if (display) CopyToDisplay(*display);
        PaceFrame();
        if (display) display->Flip();
    }
    CheckLate();
}

void PaceFrame() {
    Clock& clock = TheClock();
    if (Pacing.FramePeriod == 0) {
        // A counter slower than 60 Hz still gives a period of one count.
        Pacing.FramePeriod = clock.Frequency() / 60;
        if (Pacing.FramePeriod < 1) Pacing.FramePeriod = 1;
        Pacing.FrameDeadline = clock.Counter() - Pacing.FramePeriod;
        Pacing.SleepLimit = Pacing.FramePeriod - Pacing.FramePeriod / 4;
    }
    if (!Vdc.FrameSkip)
        if (Display* display = Host().display) display->WaitForVerticalBlank();
    Pacing.LastElapsed = clock.Counter() - Pacing.FrameDeadline;
    if (!Vdc.FrameSkip && Pacing.LastElapsed < Pacing.SleepLimit) WaitForDeadline(clock);
    Pacing.FrameDeadline += Pacing.FramePeriod;
}

// Lines past the FrameBuffer (display ends above 255) are not copied; the rest keep the
// place they have in the centred picture.
void CopyFrameToSurface(uint16_t* surface, int pitch) {
    int32_t width = Vdc.DisplayWidth, first = Vdc.FirstDrawnLine, last = Vdc.LastDrawnLine;
    auto* destination = reinterpret_cast<uint8_t*>(surface) + (SurfaceWidth - width) +
                        static_cast<ptrdiff_t>(pitch) * ((SurfaceHeight - 1 - last + first) >> 1);
    int32_t copied = Min32(last, FrameBufferLines - 1);
    for (int32_t line = first; line <= copied; ++line) {
        std::memcpy(destination, &FrameBuffer[line][FrameBufferMargin], static_cast<size_t>(width) * 2);
        destination += pitch;
    }
}

void ResumePacing() {
    Clock& clock = TheClock();
    Vdc.FpsTick = clock.TickMs();
    Vdc.FpsFrames = 0;
    Pacing.FrameDeadline = clock.Counter();
    Pacing.SkipCount = 0;
}

void FrameReset() {
    Vdc.FrameCounter = 0;
    Vdc.FpsFrames = 0;
    Vdc.Fps = 0;
    Vdc.FrameSkip = 0;
    Pacing.SkipCount = 0;
    Vdc.FpsTick = TheClock().TickMs();
    Display* display = Host().display;
    if (!display) return;
    uint16_t* pixels = nullptr;
    int pitch = 0;
    if (display->Lock(pixels, pitch)) {
        for (int y = 0; y < SurfaceHeight; ++y)
            std::memset(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(pitch) * y, 0,
                        SurfaceWidth * 2);
        display->Unlock();
    }
    display->Flip();
}

} // namespace tessel
