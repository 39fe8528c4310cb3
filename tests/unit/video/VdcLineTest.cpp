// The line clock: vertical blank, frame end, raster compare, interrupts and the sprite DMA.
#include "unit/video/VdcTestSupport.h"
#include "video/Background.h"

#include <set>

namespace tessel::test {
namespace {

class VdcLines : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        SetReg(VPR, 0x0F02); // display line 0 on picture line 3: display lines 0-236 are drawn
        SetReg(VDW, 239);
    }
    // Runs one frame from line 0 to line 0 and returns the lines at which IRQ1 was requested
    // and those at which the raster status bit was set.
    void RunFrame(std::set<int>& irqLines, std::set<int>& rasterLines) {
        ASSERT_EQ(+Vdc.CurrentLine, 0);
        for (int i = 0; i < 263; ++i) {
            NextLine();
            RunLineEvents();
            if (IrqStatus & 0x02) irqLines.insert(+Vdc.CurrentLine);
            if (Vdc.Status & StatusRaster) rasterLines.insert(+Vdc.CurrentLine);
            IrqStatus = 0;
        }
    }
};

TEST_F(VdcLines, FrameEndsAtTheLastDisplayLineAndBlankFollows) {
    for (int i = 1; i <= 263; ++i) {
        int32_t frames = Vdc.FrameCounter;
        NextLine();
        int line = Vdc.CurrentLine;
        ASSERT_EQ(line, i % 263);
        EXPECT_EQ(+Vdc.FrameCounter - frames, line == 239 ? 1 : 0) << line;
        EXPECT_EQ((Vdc.Status & StatusVerticalBlank) != 0, line >= 240) << line;
    }
    // Set once as the blank begins: a program counting the bit counts each frame once.
    RunToLine(239);
    NextLine();
    EXPECT_EQ(In(0x0000) & StatusVerticalBlank, StatusVerticalBlank);
    for (int line = 241; line < 263; ++line) {
        NextLine();
        EXPECT_EQ(In(0x0000) & StatusVerticalBlank, 0) << line;
    }
    RunToLine(240);
    EXPECT_EQ(In(0x0000) & StatusVerticalBlank, StatusVerticalBlank);
}

struct RasterCase {
    const char* what;
    uint16_t cr, rcr;
    uint8_t irqMask;
    std::set<int> irqLines, rasterLines;
};

TEST_F(VdcLines, RasterCompareAndVerticalBlankInterrupts) {
    const RasterCase cases[] = {
        {"raster interrupt at line 100", 0x04, 164, 0, {100}, {100}},
        {"match without the interrupt", 0x00, 164, 0, {}, {100}},
        {"RCR high bits ignored", 0x04, 0xFC00 | 164, 0, {100}, {100}},
        {"match in blank without the interrupt", 0x00, 64 + 250, 0, {}, {}},
        {"raster interrupt in blank", 0x04, 64 + 250, 0, {250}, {250}},
        {"vertical blank", 0x08, 0, 0, {240}, {}},
        {"both", 0x0C, 164, 0, {100, 240}, {100}},
        {"raster at blank start defers the blank", 0x0C, 64 + 240, 0, {240, 241}, {240}},
        {"masked requests are dropped", 0x0C, 164, 0x02, {}, {100}},
    };
    for (const RasterCase& c : cases) {
        SetReg(CR, c.cr);
        SetReg(RCR, c.rcr);
        IrqMask = c.irqMask;
        std::set<int> irqLines, rasterLines;
        RunFrame(irqLines, rasterLines);
        EXPECT_EQ(irqLines, c.irqLines) << c.what;
        EXPECT_EQ(rasterLines, c.rasterLines) << c.what;
        IrqMask = 0;
        // A dropped request is not delivered later.
        irqLines.clear();
        SetReg(CR, 0);
        RunFrame(irqLines, rasterLines);
        EXPECT_TRUE(irqLines.empty()) << c.what;
    }
}

struct CopyTimingCase {
    const char* what;
    uint16_t cr; // as the frame starts
    int startLine;
    uint16_t lenr, dcr;
    int runLine;   // the line in whose period the copy runs to its end
    int32_t endAt; // cycles from that line's start
};

// A VRAM-to-VRAM copy moves a word each four dots (16 master clocks at 5.37 MHz) while the
// display fetches nothing: from the start of the first line after the display (240 here) to
// the next frame's start. Its end copies the words, sets status bit 4 and, with DCR bit 1,
// requests the interrupt.
TEST_F(VdcLines, VramCopyTakesItsTimeOutsideTheDisplay) {
    const CopyTimingCase cases[] = {
        {"started in the blank", 0x80, 245, 0x00FF, 0x0002, 245, 1366},
        {"without its interrupt", 0x80, 245, 0x00FF, 0x0000, 245, 1366},
        {"started in the display waits", 0x80, 100, 0x001F, 0x0002, 240, 171},
        {"started in the last display line", 0x40, 239, 0x001F, 0x0002, 240, 171},
        {"with neither layer on it runs at once", 0x00, 100, 0x001F, 0x0002, 100, 171},
    };
    for (const CopyTimingCase& c : cases) {
        SetReg(CR, c.cr);
        RunToLine(0);
        RunToLine(c.startLine);
        Vram[0x1000] = 0xABCD;
        Vram[0x2000] = 0;
        SetReg(DCR, c.dcr);
        SetReg(SOUR, 0x1000);
        SetReg(DESR, 0x2000);
        SetReg(LENR, c.lenr);
        In(0x0000);
        IrqStatus = 0;
        if (c.runLine != c.startLine) {
            EXPECT_EQ(VdcTiming.CopyEndAt, ClockNever) << c.what;
            RunToLine(c.runLine);
        }
        const int64_t start = ClockNow();
        ASSERT_EQ(VdcTiming.CopyEndAt, start + c.endAt) << c.what;
        CycleCounter += c.endAt - 1;
        VdcEvent();
        EXPECT_EQ(Vram[0x2000], 0) << c.what;
        EXPECT_EQ(Vdc.Status & StatusVramCopyEnd, 0) << c.what;
        CycleCounter += 1;
        VdcEvent();
        EXPECT_EQ(Vram[0x2000], 0xABCD) << c.what;
        EXPECT_EQ(Vdc.Status & StatusVramCopyEnd, StatusVramCopyEnd) << c.what;
        EXPECT_EQ(IrqStatus, c.dcr ? 0x02 : 0) << c.what;
        EXPECT_EQ(VdcTiming.CopyEndAt, ClockNever) << c.what;
        RunToLine(0);
    }
}

// A copy longer than the blank stops as the next frame starts and goes on in the next blank
// with the words it has left.
TEST_F(VdcLines, AVramCopyLongerThanTheBlankGoesOnInTheNext) {
    SetReg(CR, CrBackground);
    RunToLine(0);
    RunToLine(250);
    SetReg(LENR, 0x0FFF); // 4096 words: 21846 cycles, longer than the 13 lines left
    RunToLine(0);
    const int32_t words = 13 * CyclesPerLine * 3 / 16;
    EXPECT_EQ(VdcTiming.CopyEndAt, ClockNever);
    EXPECT_EQ(VdcTiming.CopyWordsLeft, 4096 - words);
    RunToLine(240);
    EXPECT_EQ(VdcTiming.CopyEndAt, ClockNow() + (int64_t{4096 - words} * 16 + 2) / 3);
}

// The sprite-table DMA starts with the blank and copies a word each four dots, each word as its
// time comes (a word written before then shows); at its end, 1366 cycles on, it reports with
// status bit 3 and, with DCR bit 0, the interrupt.
TEST_F(VdcLines, SpriteDmaCopiesOutsideTheDisplayAndReportsItsEnd) {
    constexpr int32_t Length = 1366;
    for (int i = 0; i < 256; ++i)
        Vram[0x7F00 + i] = static_cast<uint16_t>(0x1000 + i);
    SetReg(DCR, 0x0001);
    RunToLine(100);
    SetReg(SATB, 0x7F00);
    RunToLine(240);
    const int64_t start = ClockNow();
    ASSERT_EQ(VdcTiming.TableStartAt, start);
    EXPECT_EQ(+Vdc.SpriteTable[0][0], 0);
    // Half way the first 128 words are copied; a write to a later one shows.
    CycleCounter += Length / 2;
    WriteVram(0x7F00 + 200, 0x5555);
    EXPECT_EQ(+Vdc.SpriteTable[0][0], 0x1000);
    IrqStatus = 0;
    CycleCounter = static_cast<int32_t>(start + Length - 1);
    VdcEvent();
    EXPECT_EQ(+Vdc.Status & StatusSpriteDmaEnd, 0);
    EXPECT_EQ(IrqStatus, 0);
    CycleCounter += 1;
    VdcEvent();
    EXPECT_EQ(+Vdc.Status & StatusSpriteDmaEnd, StatusSpriteDmaEnd);
    EXPECT_EQ(IrqStatus, 0x02);
    EXPECT_EQ(+Vdc.SpriteTable[50][0], 0x5555);
    EXPECT_EQ(+Vdc.SpriteTable[63][3], 0x10FF);
    // Without a new request and without DCR bit 4 the next frame copies nothing.
    Vram[0x7F00] = 0x2222;
    IrqStatus = 0;
    RunToLine(245);
    RunToLine(245);
    EXPECT_EQ(VdcTiming.TableStartAt, ClockNever);
    EXPECT_EQ(+Vdc.SpriteTable[0][0], 0x1000);
    EXPECT_EQ(IrqStatus, 0);
}

TEST_F(VdcLines, SpriteDmaEveryFrameAndPastTheEndOfVram) {
    Vram[0x7FFF] = 0xAAAA;
    Vram[0x0000] = 0xBBBB;
    SetReg(SATB, 0x7FFF);
    SetReg(DCR, 0x0010);
    In(0x0000);
    for (uint16_t word : {0xAAAA, 0xCCCC}) {
        Vram[0x7FFF] = word;
        RunToLine(240);
        RunVramEvents();
        EXPECT_EQ(+Vdc.SpriteTable[0][0], word);
        EXPECT_EQ(+Vdc.SpriteTable[0][1], 0xBBBB); // the table wraps to word 0
        EXPECT_EQ(In(0x0000) & StatusSpriteDmaEnd, StatusSpriteDmaEnd);
        EXPECT_EQ(IrqStatus, 0) << "DCR bit 0 is clear";
    }
}

// Display ends past the last FrameBuffer line: splits and frame ends there draw nothing
// outside it (the sanitizer build checks); past line 262 no frame ever ends.
TEST_F(VdcLines, DisplayEndsBeyondTheFrameBufferAreSafe) {
    for (int end : {256, 258, 261, 262, 300, 511}) {
        SetReg(VDW, static_cast<uint16_t>(end));
        SetReg(CR, 0x00C4);
        RunToLine(0); // a height written in the display takes effect as the next frame starts
        int32_t frames = Vdc.FrameCounter;
        for (int frame = 0; frame < 2; ++frame) {
            for (int i = 0; i < 263; ++i) {
                SetReg(RCR, static_cast<uint16_t>(64 + (i * 7) % 300));
                SetReg(BXR, static_cast<uint16_t>(i));
                NextLine();
            }
        }
        EXPECT_EQ(+Vdc.FrameCounter - frames, end <= 262 ? 2 : 0) << end;
    }
}

// A map of one tile whose row r lights pixel r: the lit pixel of a drawn line tells which map
// row and which horizontal scroll it was drawn with.
class VdcSplits : public VdcLines {
  protected:
    void SetUp() override {
        VdcLines::SetUp();
        SetColour(1, 0x1FF);
        for (int r = 0; r < 8; ++r)
            WriteVram(static_cast<uint16_t>(0x1000 + r), static_cast<uint16_t>(0x80 >> r));
        SetReg(MAWR, 0);
        Select(VWR);
        for (int i = 0; i < 32 * 32; ++i) {
            Out(0x0002, 0x00); // tile $100, palette 0
            Out(0x0003, 0x01);
        }
        SetReg(CR, CrBackground); // a frame started with neither layer on would show none
        RunToLine(0);             // a frame start resets the scroll reference lines
    }
    static int LitPixel(int line) {
        int lit = -1;
        for (int x = 0; x < 8; ++x)
            if (FrameBuffer[line][FrameBufferMargin + x] == DisplayColourTable[1]) lit = lit < 0 ? x : 99;
        return lit;
    }
    static void MarkFrameBuffer() {
        for (auto& line : FrameBuffer)
            for (auto& slot : line)
                slot = 0xDEAD;
    }
};

struct SplitCase {
    const char* what;
    uint16_t cr, rcr;
    int writeLine, reg;
    uint16_t value;
    int changeFrom, shiftAfter; // lit pixel of line d: d & 7 before, (d + shiftAfter) & 7 from changeFrom
    bool late = false;          // written after the line's scroll latch
};

TEST_F(VdcSplits, ChangesShowFromTheLineTheyWereMadeIn) {
    const SplitCase cases[] = {
        {"BXR in a raster interrupt", 0x84, 164, 100, BXR, 3, 100, -3},
        {"BXR write without a raster split", 0x80, 164, 100, BXR, 3, 100, -3},
        {"BYR write counts from the line before", 0x80, 0, 50, BYR, 16, 50, 16 - 49},
        {"raster split wins over a scroll change", 0x84, 164, 99, BXR, 3, 0, -3},
        {"raster split at the last drawn line", 0x84, 64 + 236, 236, BXR, 5, 236, -5},
        {"raster split outside the drawn lines", 0x84, 64 + 237, 237, BXR, 2, 240, 0},
        {"BXR written late in a raster interrupt", 0x84, 164, 100, BXR, 3, 101, -3, true},
        {"BXR written late without a raster split", 0x80, 164, 100, BXR, 3, 101, -3, true},
        {"BYR written late counts from its own line", 0x80, 0, 50, BYR, 16, 51, 16 - 50, true},
        {"a late write before a raster split at the next line", 0x84, 165, 100, BXR, 3, 101, -3, true},
    };
    for (const SplitCase& c : cases) {
        SetReg(CR, c.cr);
        SetReg(RCR, c.rcr);
        MarkFrameBuffer();
        RunToLine(c.writeLine);
        if (c.late) VdcTiming.PastScrollLatch = 1;
        SetReg(c.reg, c.value);
        RunToLine(239);
        for (int d = 0; d < 256; ++d) {
            int expected = d > 236 ? -1 : (d < c.changeFrom ? d : d + c.shiftAfter) & 7;
            ASSERT_EQ(LitPixel(d), expected) << c.what << ", line " << d;
        }
        RunToLine(0);
        SetReg(c.reg, 0);
        RunToLine(0);
    }
}

// A colour written while a line is shown changes the dots drawn after the write, there and on
// every later line; the dots before it and the lines above keep the colour they were drawn in.
TEST_F(VdcSplits, AColourWrittenDuringALineChangesTheDotsAfterTheBeam) {
    Out(0x0400, 0x00); // 5.37 MHz dots, whatever an earlier test chose
    SetColour(0, 0x007);
    const uint16_t before = DisplayColourTable[0];
    RunToLine(100);
    // 256 dots at 4 master clocks: the display starts 1365 - 1024 - 2 master clocks into the
    // line, so 167 cycles (501 master clocks) in, the beam is at dot 40.
    CycleCounter += 167;
    SetColour(0, 0x1C0);
    const uint16_t after = DisplayColourTable[0];
    ASSERT_NE(before, after);
    RunToLine(239);
    for (int line = 98; line <= 102; ++line)
        for (int x = 0; x < 256; ++x) {
            if ((x & 7) == (line & 7)) continue; // the lit pixel
            const bool changed = line > 100 || (line == 100 && x >= 40);
            ASSERT_EQ(FrameBuffer[line][FrameBufferMargin + x], changed ? after : before)
                << "line " << line << " dot " << x;
        }
}

TEST_F(VdcSplits, SkippedFramesDrawNothingButKeepTheirInterrupts) {
    SetReg(CR, 0x8C);
    SetReg(RCR, 164);
    std::set<int> normalIrqs, skippedIrqs, raster;
    sink.skipNext = true; // the sink asks for the next frame to be skipped
    RunToLine(0);
    sink.skipNext = false;
    ASSERT_EQ(+Vdc.FrameSkip, 1);
    MarkFrameBuffer();
    int32_t frames = Vdc.FrameCounter;
    size_t handed = sink.frames.size();
    IrqStatus = 0;
    RunFrame(skippedIrqs, raster);
    EXPECT_EQ(+Vdc.FrameCounter, frames + 1);
    ASSERT_EQ(sink.frames.size(), handed + 1) << "a skipped frame is still handed over";
    EXPECT_EQ(sink.frames.back().pixels, nullptr) << "without pixels";
    for (int d = 0; d < 256; ++d)
        ASSERT_EQ(LitPixel(d), -1) << "line " << d;
    RunFrame(normalIrqs, raster);
    EXPECT_EQ(+Vdc.FrameSkip, 0);
    EXPECT_NE(sink.frames.back().pixels, nullptr);
    EXPECT_EQ(skippedIrqs, normalIrqs);
    EXPECT_EQ(normalIrqs, (std::set<int>{100, 240}));
    EXPECT_EQ(LitPixel(6), 6);
    EXPECT_EQ(LitPixel(0), 0);
}

// Only a line that requests the raster interrupt has a scroll latch, ScrollLatchCycles into it;
// the video event takes it then.
TEST_F(VdcLines, TheRasterInterruptLineHasItsScrollLatch) {
    SetReg(RCR, 164);
    for (uint16_t cr : {0x0004, 0x0008}) {
        SetReg(CR, cr);
        for (int i = 0; i < 263; ++i) {
            NextLine();
            const bool raster = cr == 0x0004 && Vdc.CurrentLine == 100;
            EXPECT_EQ(VdcTiming.ScrollLatchAt, raster ? ClockNow() + ScrollLatchCycles : ClockNever)
                << "cr " << cr << " line " << Vdc.CurrentLine;
            if (!raster) continue;
            CycleCounter += ScrollLatchCycles - 1;
            VdcEvent();
            EXPECT_EQ(+VdcTiming.PastScrollLatch, 0);
            CycleCounter += 1;
            VdcEvent();
            EXPECT_EQ(+VdcTiming.PastScrollLatch, 1);
            EXPECT_EQ(VdcTiming.ScrollLatchAt, ClockNever);
        }
    }
}

struct HandOverCase {
    uint16_t hsr, hdr, vpr, vdw;
    uint8_t clockSelect; // colour encoder control bits 0-1
    int32_t width, left, top, dotClock;
};

// At the last display line the sink gets the whole 240-line picture, composed before it is
// called: 256, 341 or 512 dots by the dot clock, the display window where HDS (HSR's high
// byte) and VSW + VDS (VPR) put it, the border colour (entry $100) around it.
TEST_F(VdcLines, TheFrameEndHandsTheWholePictureToTheSink) {
    const HandOverCase cases[] = {
        {0x0202, 0x1F, 0x0F02, 239, 0, 256, 0, 3, DotClock5Mhz},
        {0x0302, 0x1F, 0x0D07, 223, 0, 256, 8, 6, DotClock5Mhz},
        {0x0402, 0x29, 0x0F02, 200, 1, 341, 2, 3, DotClock7Mhz},
        {0x0B02, 0x3F, 0x0F02, 239, 2, 512, 0, 3, DotClock10Mhz},
        {0x0C02, 0x3B, 0x1003, 100, 3, 512, 8, 5, DotClock10Mhz},
    };
    constexpr uint16_t White = 0xE71C, Red = 0xE000;
    for (const HandOverCase& c : cases) {
        SetReg(HSR, c.hsr);
        SetReg(HDR, c.hdr);
        SetReg(VPR, c.vpr);
        SetReg(VDW, c.vdw);
        SetReg(CR, 0x0080); // background on over a blank map: the backdrop colour everywhere
        Out(0x0400, c.clockSelect);
        SetColour(0, 0x1FF);
        SetColour(0x100, 0x038);
        RunToLine(0);
        sink.frames.clear();
        RunToLine(c.vdw);
        ASSERT_EQ(sink.frames.size(), 1u) << c.vdw;
        const VideoFrame& frame = sink.frames[0];
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, 240);
        EXPECT_EQ(frame.dotClock, c.dotClock);
        auto at = [&](int x, int y) { return frame.pixels[y * frame.pitch + x]; };
        const int right = c.left + (c.hdr + 1) * 8, bottom = c.top + c.vdw + 1;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const bool inside = x >= c.left && x < right && y >= c.top && y < bottom;
                ASSERT_EQ(at(x, y), inside ? White : Red) << "hsr " << c.hsr << " at " << x << "," << y;
            }
        RunToLine(0);
        EXPECT_EQ(sink.frames.size(), 1u) << "one frame a frame";
    }
}

} // namespace
} // namespace tessel::test
