// The controller's line clock: 263 lines a frame, the line-dependent status bits, IRQ1, the
// sprite DMA at the start of vertical blank, and the moments at which picture lines are drawn.
#include "io/IO.h"
#include "io/IO_IRQ.h"
#include "platform/FrameSink.h"
#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/Picture.h"
#include "video/Sprites.h"

namespace tessel {

namespace {

constexpr int32_t LinesPerFrame = 263;

FrameSink* Sink = nullptr;

bool CrBit(uint16_t bit) {
    return (Vdc.Registers[CR] & bit) != 0;
}

// Draws lines first to last. Lines past the FrameBuffer (display ends above 255) are never
// presented and are not drawn.
void DrawLines(int32_t first, int32_t last) {
    if (first < 0) first = 0;
    if (last > FrameBufferLines - 1) last = FrameBufferLines - 1;
    if (last < first) return;
    DrawBackgroundLines(first, last);
    if (CrBit(CrSprites)) DrawSprites(first, last + 1);
}

// The whole visible picture, border included.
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

void FrameEndLine() {
    Vdc.Status &= ~StatusCollision;
    if (SpriteZeroCollides()) Vdc.Status |= StatusCollision;
    if (!Vdc.FrameSkip) {
        if (Vdc.NextDrawLine <= Vdc.LastDrawnLine) DrawLines(Vdc.NextDrawLine, Vdc.LastDrawnLine);
        ComposePicture();
    }
    Vdc.NextDrawLine = Vdc.LastDrawnLine + 1;
    FrameEnd();
}

// The lines up to `last` are drawn with the scroll values from before the last line's first
// scroll write.
void ScrollSplit(int32_t last) {
    uint16_t bxr = Vdc.Registers[BXR], byr = Vdc.Registers[BYR];
    int32_t reference = Vdc.ByrReferenceLine;
    Vdc.Registers[BXR] = static_cast<uint16_t>(Vdc.SavedBxr);
    Vdc.Registers[BYR] = static_cast<uint16_t>(Vdc.SavedByr);
    Vdc.ByrReferenceLine = Vdc.SavedByrReferenceLine;
    DrawLines(Vdc.NextDrawLine, last);
    Vdc.Registers[BXR] = bxr;
    Vdc.Registers[BYR] = byr;
    Vdc.ByrReferenceLine = reference;
    Vdc.NextDrawLine = last + 1;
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
        if (enabled && line >= Vdc.FirstDrawnLine && line <= Vdc.LastDrawnLine) {
            if (!Vdc.FrameSkip) DrawLines(Vdc.NextDrawLine, line - 1);
            Vdc.NextDrawLine = line;
        }
        Vdc.Status |= StatusRaster;
        return enabled;
    }
    if (Vdc.ScrollChanged == ScrollChangedEarly && Vdc.NextDrawLine < line - 1 && !Vdc.FrameSkip)
        ScrollSplit(line - 2);
    return false;
}

void CopySpriteTable() {
    uint16_t* table = &Vdc.SpriteTable[0][0];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = Vram[(Vdc.Registers[SATB] + i) & (VramWords - 1)];
}

// Vertical blank start with the sprite DMA, the DMA's end report, and a vertical-blank
// interrupt that waited because a raster interrupt came at the same line.
bool BlankAndDma(int32_t line, bool irq) {
    if (line == Vdc.DisplayEndLine + 1) {
        if (Vdc.SpriteDmaPending || (Vdc.Registers[DCR] & DcrDmaEveryFrame)) {
            CopySpriteTable();
            IoNote(IoNoteKind::SpriteDma, 0);
            Vdc.SpriteDmaPending = 1;
            Vdc.Status &= ~StatusSpriteDmaEnd;
        }
        if (irq) {
            Vdc.DeferredVblank = 1;
            return true;
        }
        return CrBit(CrVblankIrq);
    }
    if (line == Vdc.SpriteDmaEndLine) {
        if (Vdc.SpriteDmaPending) {
            Vdc.Status |= StatusSpriteDmaEnd;
            Vdc.SpriteDmaPending = 0;
            if (Vdc.Registers[DCR] & DcrDmaEndIrq) irq = true;
        }
        return irq;
    }
    if (Vdc.DeferredVblank && !irq) {
        Vdc.DeferredVblank = 0;
        return CrBit(CrVblankIrq);
    }
    return irq;
}

} // namespace

void SetFrameSink(FrameSink* sink) {
    Sink = sink;
}

int32_t VdcLine() {
    int32_t line = Vdc.CurrentLine = (Vdc.CurrentLine + 1) % LinesPerFrame;
    PastScrollLatch = false;
    // Set once as the blank begins, so that a program counting status reads counts frames.
    if (line == Vdc.DisplayEndLine + 1) Vdc.Status |= StatusVerticalBlank;
    Vdc.Status &= ~StatusRaster;
    LateScrollSplit(line);
    if (line == 0) {
        Vdc.Status &= ~StatusVerticalBlank;
        Vdc.NextDrawLine = Vdc.FirstDrawnLine;
        Vdc.ByrReferenceLine = 0;
        Vdc.SavedByrReferenceLine = 0;
    } else if (line == Vdc.DisplayEndLine) {
        FrameEndLine();
    }
    const bool raster = RasterAndSplits(line);
    Vdc.ScrollChanged = 0;
    if (BlankAndDma(line, raster)) IrqRaise(IrqSource::Video);
    return raster ? ScrollLatchCycles : 0;
}

void VdcScrollLatch() {
    PastScrollLatch = true;
}

} // namespace tessel
