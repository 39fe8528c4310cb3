#include "video/VideoTiming.h"

#include "io/Clock.h"
#include "io/IO_IRQ.h"
#include "platform/FrameSink.h"
#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <algorithm>
#include <cstring>

namespace tessel {

namespace {
constexpr VdcTimingState IdleTiming() {
    return {.LineStart = 0,
            .ScrollLatchAt = ClockNever,
            .CopyEndAt = ClockNever,
            .CopyWords = 0,
            .CopyWordsLeft = 0,
            .CopySource = 0,
            .CopyDestination = 0,
            .SavedCr = 0,
            .PastScrollLatch = 0,
            .BurstMode = 1, // CR is 0 after a reset
            .VerticalPending = 0};
}

} // namespace

VdcTimingState VdcTiming = IdleTiming();

namespace {

// A line is 1365 master clocks. It starts as the last line's display ends, and its own display
// begins that much later less its width, but for a few master clocks (measured on the
// reference with raster bars).
constexpr int32_t LineMasterClocks = 1365, DisplayEndLag = 10;
// The frame's last line: the copy stops where its display would start.
constexpr int32_t LastLine = 262;
// Measured on the reference: a VRAM-to-VRAM copy moves one word each four dots.
constexpr int32_t DotsPerCopiedWord = 4;

int64_t CopyCycles(int32_t words) {
    return (int64_t{words} * DotsPerCopiedWord * MasterClocksPerDot() + 2) / 3;
}

// The copy runs while the display fetches nothing: from the display start of the last display
// line (its fetches are done by then) to that of the frame's last line; all the time in a frame
// with neither layer on. The first cycle from `cycle` on in the current line that it may run
// at, or ClockNever.
int64_t CopyMayRunFrom(int64_t cycle) {
    if (VdcTiming.BurstMode) return cycle;
    const int32_t line = Vdc.CurrentLine, end = Vdc.DisplayEndLine;
    const int64_t displayStart = VdcTiming.LineStart + DisplayStartCycles();
    if (line == end) return std::max(cycle, displayStart);
    if (line == LastLine) return line > end && cycle < displayStart ? cycle : ClockNever;
    return line > end ? cycle : ClockNever;
}

void ScheduleNext() {
    ClockSchedule(ClockEvent::Video, std::min(VdcTiming.ScrollLatchAt, VdcTiming.CopyEndAt));
}

void RunCopyFrom(int64_t cycle) {
    VdcTiming.CopyEndAt = cycle + CopyCycles(VdcTiming.CopyWordsLeft);
}

// The display starts fetching again: what is left of a running copy waits for the next blank.
void StopCopyAt(int64_t cycle) {
    if (VdcTiming.CopyEndAt == ClockNever || VdcTiming.CopyEndAt <= cycle) return;
    const int64_t started = VdcTiming.CopyEndAt - CopyCycles(VdcTiming.CopyWordsLeft);
    const int64_t done = (cycle - started) * 3 / (DotsPerCopiedWord * MasterClocksPerDot());
    VdcTiming.CopyWordsLeft -=
        static_cast<int32_t>(std::clamp<int64_t>(done, 0, VdcTiming.CopyWordsLeft - 1));
    VdcTiming.CopyEndAt = ClockNever;
}

void FinishCopy() {
    CopyVramWords(VdcTiming.CopySource, VdcTiming.CopyDestination, VdcTiming.CopyWords);
    VdcTiming.CopyWords = VdcTiming.CopyWordsLeft = 0;
    VdcTiming.CopyEndAt = ClockNever;
    Vdc.Status |= StatusVramCopyEnd;
    if (Vdc.Registers[DCR] & DcrCopyEndIrq) IrqRaise(IrqSource::Video);
}

} // namespace

int32_t MasterClocksPerDot() {
    switch (PaletteDotClock()) {
    case DotClock5Mhz: return 4;
    case DotClock7Mhz: return 3;
    default: return 2;
    }
}

int32_t DisplayStartCycles() {
    return (LineMasterClocks - DrawnWidth() * MasterClocksPerDot() + DisplayEndLag) / 3;
}

void VdcEvent() {
    const int64_t now = ClockNow();
    if (VdcTiming.ScrollLatchAt <= now) {
        VdcTiming.ScrollLatchAt = ClockNever;
        VdcTiming.PastScrollLatch = 1;
    }
    if (VdcTiming.CopyEndAt <= now) FinishCopy();
    ScheduleNext();
}

void VdcTimingLine(int64_t start, int32_t latch) {
    VdcTiming.LineStart = start;
    VdcTiming.PastScrollLatch = 0;
    VdcTiming.ScrollLatchAt = latch ? start + latch : ClockNever;
    if (VdcTiming.CopyWords > 0) {
        const int64_t displayStart = start + DisplayStartCycles();
        const bool waiting = VdcTiming.CopyEndAt == ClockNever;
        if (VdcTiming.BurstMode) {
            if (waiting) RunCopyFrom(start);
        } else if (Vdc.CurrentLine == LastLine) {
            StopCopyAt(displayStart);
        } else if (Vdc.CurrentLine == Vdc.DisplayEndLine && waiting) {
            RunCopyFrom(displayStart);
        }
    }
    ScheduleNext();
}

void StartVramCopy() {
    const int32_t words = Vdc.Registers[LENR] + 1;
    VdcTiming.CopySource = Vdc.Registers[SOUR];
    VdcTiming.CopyDestination = Vdc.Registers[DESR];
    Vdc.Registers[SOUR] = static_cast<uint16_t>(Vdc.Registers[SOUR] + words);
    Vdc.Registers[DESR] = static_cast<uint16_t>(Vdc.Registers[DESR] + words);
    VdcTiming.CopyWords = VdcTiming.CopyWordsLeft = words;
    VdcTiming.CopyEndAt = ClockNever;
    const int64_t from = CopyMayRunFrom(ClockNow());
    if (from != ClockNever) RunCopyFrom(from);
    if (Vdc.CurrentLine == LastLine && !VdcTiming.BurstMode)
        StopCopyAt(VdcTiming.LineStart + DisplayStartCycles());
    ScheduleNext();
}

void VdcTimingReset() {
    VdcTiming = IdleTiming();
    ScheduleNext();
}

bool VdcTimingCheck(const uint8_t* block) {
    VdcTimingState loaded;
    std::memcpy(&loaded, block, sizeof loaded);
    const bool copy = loaded.CopyWords >= 0 && loaded.CopyWords <= 0x10000 && loaded.CopyWordsLeft >= 0 &&
                      loaded.CopyWordsLeft <= loaded.CopyWords &&
                      (loaded.CopyWords > 0 || loaded.CopyEndAt == ClockNever);
    const auto after = [&](int64_t at) {
        return at == ClockNever || (at >= loaded.LineStart && at - loaded.LineStart < (int64_t{1} << 32));
    };
    return loaded.LineStart >= 0 && copy && after(loaded.ScrollLatchAt) && after(loaded.CopyEndAt) &&
           loaded.PastScrollLatch <= 1 && loaded.BurstMode <= 1 && loaded.VerticalPending <= 1;
}

void VdcTimingApply(const uint8_t*) {
    ScheduleNext();
}

void VdcTimingFromV3(int64_t lineStart) {
    VdcTiming = IdleTiming();
    VdcTiming.LineStart = lineStart;
    VdcTiming.SavedCr = Vdc.Registers[CR];
    VdcTiming.BurstMode = !(Vdc.Registers[CR] & (CrBackground | CrSprites));
    ScheduleNext();
}

} // namespace tessel
