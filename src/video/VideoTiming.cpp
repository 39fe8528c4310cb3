#include "video/VideoTiming.h"

#include "io/Clock.h"
#include "io/IO.h"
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
            .BlankIrqAt = ClockNever,
            .TableStartAt = ClockNever,
            .TableWords = 0,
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
// begins that much later less its width, less two master clocks (measured on the reference
// with raster bars).
constexpr int32_t DisplayEndLag = -2;
// The vertical-blank interrupt comes this many cycles after its line's display starts (measured
// on the reference: a raster interrupt to the blank's, against the blank's to the next raster).
constexpr int32_t BlankIrqLag = 6;
// Measured on the reference: both DMAs move one word each four dots.
constexpr int32_t DotsPerCopiedWord = 4;
constexpr int32_t TableWordCount = 256;

// The DMAs keep their time in master clocks, so that a copy that follows the sprite table starts
// where the table's last word ended, not at the cycle after it.
int64_t WordsMasterClocks(int32_t words) {
    return int64_t{words} * DotsPerCopiedWord * MasterClocksPerDot();
}

int64_t CycleAtOrAfter(int64_t masterClock) {
    return (masterClock + MasterClocksPerCycle - 1) / MasterClocksPerCycle;
}

int64_t CopyCycles(int32_t words) {
    return CycleAtOrAfter(WordsMasterClocks(words));
}

int64_t TableEndMasterClock() {
    return VdcTiming.TableStartAt * MasterClocksPerCycle + WordsMasterClocks(TableWordCount);
}

int64_t TableEndAt() {
    return VdcTiming.TableStartAt == ClockNever ? ClockNever : CycleAtOrAfter(TableEndMasterClock());
}

// The sprite-table DMA copies word i as its time comes: a word written before it shows.
void CopyTableUpTo(int64_t cycle) {
    const int64_t reached =
        (cycle - VdcTiming.TableStartAt) * MasterClocksPerCycle / (DotsPerCopiedWord * MasterClocksPerDot());
    const int32_t words =
        static_cast<int32_t>(std::clamp<int64_t>(reached, VdcTiming.TableWords, TableWordCount));
    uint16_t* table = &Vdc.SpriteTable[0][0];
    for (int32_t i = VdcTiming.TableWords; i < words; ++i)
        table[i] = Vram[(Vdc.Registers[SATB] + i) & VramMask];
    VdcTiming.TableWords = words;
}

// As the blank starts, the sprite table is copied when a SATB write asked for it or DCR asks for
// it every frame.
void StartTable(int64_t at) {
    if (!Vdc.SpriteDmaPending && !(Vdc.Registers[DCR] & DcrDmaEveryFrame)) return;
    IoNote(IoNoteKind::SpriteDma, 0);
    Vdc.SpriteDmaPending = 1;
    Vdc.Status &= ~StatusSpriteDmaEnd;
    VdcTiming.TableStartAt = at;
    VdcTiming.TableWords = 0;
}

void FinishTable() {
    CopyTableUpTo(TableEndAt());
    VdcTiming.TableStartAt = ClockNever;
    Vdc.SpriteDmaPending = 0;
    Vdc.Status |= StatusSpriteDmaEnd;
    if (Vdc.Registers[DCR] & DcrDmaEndIrq) IrqRaise(IrqSource::Video);
}

// The DMAs run while the display fetches nothing: from the start of the first line after the
// display to the next frame's start, or all the time in a frame with neither layer on; a copy
// after the sprite table's. The first master clock from `masterClock` on in the current line
// that a copy may run at, or ClockNever.
int64_t CopyMayRunFrom(int64_t masterClock) {
    if (VdcTiming.TableStartAt != ClockNever) masterClock = std::max(masterClock, TableEndMasterClock());
    return VdcTiming.BurstMode || Vdc.CurrentLine > Vdc.DisplayEndLine ? masterClock : ClockNever;
}

void ScheduleNext() {
    ClockSchedule(ClockEvent::Video, VdcNextEvent());
}

void RunCopyFrom(int64_t masterClock) {
    VdcTiming.CopyEndAt = CycleAtOrAfter(masterClock + WordsMasterClocks(VdcTiming.CopyWordsLeft));
}

// The display starts fetching again: what is left of a running copy waits for the next blank.
void StopCopyAt(int64_t cycle) {
    if (VdcTiming.CopyEndAt == ClockNever || VdcTiming.CopyEndAt <= cycle) return;
    const int64_t started = VdcTiming.CopyEndAt - CopyCycles(VdcTiming.CopyWordsLeft);
    const int64_t done =
        (cycle - started) * MasterClocksPerCycle / (DotsPerCopiedWord * MasterClocksPerDot());
    VdcTiming.CopyWordsLeft -=
        static_cast<int32_t>(std::clamp<int64_t>(done, 0, VdcTiming.CopyWordsLeft - 1));
    VdcTiming.CopyEndAt = ClockNever;
}

void FinishCopy() {
    IoNote(IoNoteKind::VramDma, 0);
    CopyVramWords(VdcTiming.CopySource, VdcTiming.CopyDestination, VdcTiming.CopyWords);
    VdcTiming.CopyWords = VdcTiming.CopyWordsLeft = 0;
    VdcTiming.CopyEndAt = ClockNever;
    Vdc.Status |= StatusVramCopyEnd;
    if (Vdc.Registers[DCR] & DcrCopyEndIrq) IrqRaise(IrqSource::Video);
}

} // namespace

int64_t VdcNextEvent() {
    return std::min({VdcTiming.ScrollLatchAt, VdcTiming.BlankIrqAt, VdcTiming.CopyEndAt, TableEndAt()});
}

int32_t MasterClocksPerDot() {
    switch (PaletteDotClock()) {
    case DotClock5Mhz: return 4;
    case DotClock7Mhz: return 3;
    default: return 2;
    }
}

int32_t DisplayStartCycles() {
    return (MasterClocksPerLine - DrawnWidth() * MasterClocksPerDot() + DisplayEndLag) / MasterClocksPerCycle;
}

void VdcEvent() {
    const int64_t now = ClockNow();
    if (VdcTiming.ScrollLatchAt <= now) {
        VdcTiming.ScrollLatchAt = ClockNever;
        VdcTiming.PastScrollLatch = 1;
    }
    if (VdcTiming.BlankIrqAt <= now) {
        VdcTiming.BlankIrqAt = ClockNever;
        IrqRaise(IrqSource::Video);
    }
    if (TableEndAt() <= now) {
        const int64_t tableEnd = TableEndMasterClock();
        FinishTable();
        // A copy that waited for the table starts where it ended.
        if (VdcTiming.CopyWords > 0 && VdcTiming.CopyEndAt == ClockNever) {
            const int64_t from = CopyMayRunFrom(tableEnd);
            if (from != ClockNever) RunCopyFrom(from);
        }
    }
    if (VdcTiming.CopyEndAt <= now) FinishCopy();
    ScheduleNext();
}

void VdcTimingLine(int64_t start, int32_t latch, bool blankIrq) {
    VdcTiming.LineStart = start;
    VdcTiming.PastScrollLatch = 0;
    VdcTiming.ScrollLatchAt = latch ? start + latch : ClockNever;
    if (blankIrq) VdcTiming.BlankIrqAt = start + DisplayStartCycles() + BlankIrqLag;
    if (Vdc.CurrentLine == Vdc.DisplayEndLine + 1) StartTable(start);
    if (Vdc.CurrentLine == 0 && !VdcTiming.BurstMode) StopCopyAt(start);
    if (VdcTiming.CopyWords > 0 && VdcTiming.CopyEndAt == ClockNever) {
        const int64_t from = CopyMayRunFrom(start * MasterClocksPerCycle);
        if (from != ClockNever) RunCopyFrom(from);
    }
    ScheduleNext();
}

void VdcSpriteTableCatchUp() {
    if (VdcTiming.TableStartAt != ClockNever) CopyTableUpTo(ClockNow());
}

void StartVramCopy() {
    const int32_t words = Vdc.Registers[LENR] + 1;
    VdcTiming.CopySource = Vdc.Registers[SOUR];
    VdcTiming.CopyDestination = Vdc.Registers[DESR];
    Vdc.Registers[SOUR] = static_cast<uint16_t>(Vdc.Registers[SOUR] + words);
    Vdc.Registers[DESR] = static_cast<uint16_t>(Vdc.Registers[DESR] + words);
    VdcTiming.CopyWords = VdcTiming.CopyWordsLeft = words;
    VdcTiming.CopyEndAt = ClockNever;
    const int64_t from = CopyMayRunFrom(ClockNow() * MasterClocksPerCycle);
    if (from != ClockNever) RunCopyFrom(from);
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
    // Every cycle within a few minutes of the line's start, so that no sum of them overflows.
    constexpr int64_t Near = int64_t{1} << 32;
    const auto near = [&](int64_t at) {
        return at == ClockNever || (at > loaded.LineStart - Near && at < loaded.LineStart + Near);
    };
    const bool table =
        loaded.TableWords >= 0 && loaded.TableWords <= TableWordCount && near(loaded.TableStartAt);
    return loaded.LineStart >= 0 && loaded.LineStart < (int64_t{1} << 60) && copy && table &&
           near(loaded.ScrollLatchAt) && near(loaded.CopyEndAt) && near(loaded.BlankIrqAt) &&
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
