// The controller's line clock: 263 lines a frame, the line-dependent status bits, IRQ1, the
// sprite DMA at the start of vertical blank, and the moments at which picture lines are drawn.
#include "io/Clock.h"
#include "io/IO.h"
#include "io/IO_IRQ.h"
#include "platform/FrameSink.h"
#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/Picture.h"
#include "video/Sprites.h"
#include "video/VideoTiming.h"

#include <algorithm>
#include <cstring>

namespace tessel {

namespace {

FrameSink* Sink = nullptr;

bool CrBit(uint16_t bit) {
    return (Vdc.Registers[CR] & bit) != 0;
}

// How far line NextDrawLine is drawn already, in display dots: a colour written while it was
// shown has drawn the dots before the write.
int32_t PartialDot = 0;

// The display dot the beam is at in the current line, cut to 0..the display width.
int32_t BeamDisplayDot() {
    const int64_t masters = (ClockNow() - VdcTiming.LineStart - DisplayStartCycles()) * MasterClocksPerCycle;
    return static_cast<int32_t>(std::clamp<int64_t>(masters / MasterClocksPerDot(), 0, DrawnWidth()));
}

void DrawWholeLines(int32_t first, int32_t last) {
    if (VdcTiming.BurstMode) {
        FillDisplayLines(first, last, DisplayColourTable[BorderSlot]);
        return;
    }
    DrawBackgroundLines(first, last);
    if (CrBit(CrSprites)) DrawSprites(first, last + 1);
}

// Dots [from, to) of a line; the rest of it stays as it was.
uint16_t KeptLine[FrameBufferPitch];
void DrawLineDots(int32_t line, int32_t from, int32_t to) {
    if (from >= to) return;
    uint16_t* row = FrameBuffer[line];
    std::memcpy(KeptLine, row, sizeof KeptLine);
    DrawWholeLines(line, line);
    const int32_t end = FrameBufferMargin + to;
    std::memcpy(row, KeptLine, static_cast<size_t>(FrameBufferMargin + from) * sizeof row[0]);
    std::memcpy(row + end, KeptLine + end, static_cast<size_t>(FrameBufferPitch - end) * sizeof row[0]);
}

// Draws lines first to last; of line NextDrawLine only the dots not drawn yet. Lines past the
// FrameBuffer (display ends above 255) are never presented and are not drawn.
void DrawLines(int32_t first, int32_t last) {
    if (first < 0) first = 0;
    if (last > FrameBufferLines - 1) last = FrameBufferLines - 1;
    if (last < first) return;
    if (first == Vdc.NextDrawLine && PartialDot > 0) {
        DrawLineDots(first, PartialDot, DrawnWidth());
        if (++first > last) return;
    }
    DrawWholeLines(first, last);
}

// The lines from NextDrawLine up to `end` (not included) are drawn, unless frames are skipped.
void AdvanceTo(int32_t end) {
    if (!Vdc.FrameSkip) DrawLines(Vdc.NextDrawLine, end - 1);
    Vdc.NextDrawLine = end;
    PartialDot = 0;
}

// Runs `draw` with the scroll and control values from before the line's first write of them.
template <typename Draw> void WithSavedScroll(Draw draw) {
    uint16_t bxr = Vdc.Registers[BXR], byr = Vdc.Registers[BYR], cr = Vdc.Registers[CR];
    int32_t reference = Vdc.ByrReferenceLine;
    Vdc.Registers[BXR] = static_cast<uint16_t>(Vdc.SavedBxr);
    Vdc.Registers[BYR] = static_cast<uint16_t>(Vdc.SavedByr);
    Vdc.Registers[CR] = VdcTiming.SavedCr;
    Vdc.ByrReferenceLine = Vdc.SavedByrReferenceLine;
    draw();
    Vdc.Registers[BXR] = bxr;
    Vdc.Registers[BYR] = byr;
    Vdc.Registers[CR] = cr;
    Vdc.ByrReferenceLine = reference;
}

// The whole picture, border included.
VideoFrame FinishedFrame() {
    return {&Picture[0][0], CurrentPictureGeometry().width, PictureLines, PictureMaxWidth, PaletteDotClock()};
}

// The frame is counted and handed over, drawn or (while skipping) without its pixels; the sink
// says whether the next one is drawn.
void FrameEnd() {
    ++Vdc.FrameCounter;
    VideoFrame frame = Vdc.FrameSkip ? VideoFrame{} : FinishedFrame();
    if (Sink) Vdc.FrameSkip = Sink->FrameDone(frame);
}

void FrameEndLine(int64_t start) {
    Vdc.Status &= ~StatusCollision;
    if (SpriteZeroCollides()) Vdc.Status |= StatusCollision;
    AdvanceTo(Vdc.LastDrawnLine + 1);
    if (!Vdc.FrameSkip) ComposePicture(start);
    FrameEnd();
}

// The lines up to `last` are drawn with the scroll values from before the last line's first
// scroll write.
void ScrollSplit(int32_t last) {
    WithSavedScroll([last] { AdvanceTo(last + 1); });
}

// A scroll write after the last line's scroll latch shows only from this line on: the last
// line is drawn with the values from before it, ahead of any split at this line.
void LateScrollSplit(int32_t line) {
    if (Vdc.ScrollChanged == ScrollChangedLate && !Vdc.FrameSkip && line >= 1 &&
        line - 1 <= Vdc.LastDrawnLine && Vdc.NextDrawLine <= line - 1)
        ScrollSplit(line - 1);
}

// Raster compare, and the splits that let a change show from a given line on. Returns whether
// the raster interrupt is requested.
bool RasterAndSplits(int32_t line) {
    int32_t match = (Vdc.Registers[RCR] & 0x3FF) - 64;
    bool enabled = CrBit(CrRasterIrq);
    if (line > Vdc.DisplayEndLine) {
        if (line != match || !enabled) return false;
        Vdc.Status |= StatusRaster;
        return true;
    }
    if (line == match) {
        if (enabled && line >= Vdc.FirstDrawnLine && line <= Vdc.LastDrawnLine) AdvanceTo(line);
        Vdc.Status |= StatusRaster;
        return enabled;
    }
    if (Vdc.ScrollChanged == ScrollChangedEarly && Vdc.NextDrawLine < line - 1 && !Vdc.FrameSkip)
        ScrollSplit(line - 2);
    return false;
}

// Whether the line raises the vertical-blank interrupt: as the blank starts, or a line later
// when a raster interrupt came at that line. (The sprite DMA is the timing's: VideoTiming.)
bool BlankInterrupt(int32_t line, bool raster) {
    if (line == Vdc.DisplayEndLine + 1) {
        if (!raster) return CrBit(CrVblankIrq);
        Vdc.DeferredVblank = 1;
        return false;
    }
    if (!Vdc.DeferredVblank || raster) return false;
    Vdc.DeferredVblank = 0;
    return CrBit(CrVblankIrq);
}

} // namespace

void SetFrameSink(FrameSink* sink) {
    Sink = sink;
}

void VdcLine(int64_t start) {
    int32_t line = Vdc.CurrentLine = (Vdc.CurrentLine + 1) % LinesPerFrame;
    // Set once as the blank begins, so that a program counting status reads counts frames.
    if (line == Vdc.DisplayEndLine + 1) Vdc.Status |= StatusVerticalBlank;
    Vdc.Status &= ~StatusRaster;
    LateScrollSplit(line);
    if (line == 0) {
        Vdc.Status &= ~StatusVerticalBlank;
        if (VdcTiming.VerticalPending) VdcApplyVerticalTiming();
        // With neither layer on as the frame starts, the controller draws nothing all frame.
        VdcTiming.BurstMode = !CrBit(CrBackground | CrSprites);
        Vdc.NextDrawLine = Vdc.FirstDrawnLine;
        PartialDot = 0;
        Vdc.ByrReferenceLine = 0;
        Vdc.SavedByrReferenceLine = 0;
    } else if (line == Vdc.DisplayEndLine) {
        FrameEndLine(start);
    }
    const bool raster = RasterAndSplits(line);
    Vdc.ScrollChanged = 0;
    if (raster) IrqRaise(IrqSource::Video);
    VdcTimingLine(start, raster ? ScrollLatchCycles : 0, BlankInterrupt(line, raster));
}

TBeam VdcBeam() {
    return {Vdc.CurrentLine, static_cast<int32_t>((ClockNow() - VdcTiming.LineStart) * MasterClocksPerCycle /
                                                  MasterClocksPerDot())};
}

void VdcDrawLinesBefore(int32_t end) {
    if (Vdc.ScrollChanged)
        WithSavedScroll([end] { AdvanceTo(end); });
    else
        AdvanceTo(end);
}

void VdcCatchUpDots() {
    VdcCatchUpLines();
    const int32_t line = Vdc.CurrentLine;
    if (line != Vdc.NextDrawLine || line > Vdc.LastDrawnLine || line >= FrameBufferLines || Vdc.FrameSkip)
        return;
    const int32_t dot = BeamDisplayDot();
    if (dot <= PartialDot) return;
    auto draw = [line, dot] { DrawLineDots(line, PartialDot, dot); };
    if (Vdc.ScrollChanged == ScrollChangedLate)
        WithSavedScroll(draw);
    else
        draw();
    PartialDot = dot;
}

} // namespace tessel
