// Shared fixture of the video tests: the devices installed, and a frame sink that keeps what the
// line clock hands it.
#pragma once
#include "cpu/CPU.h"
#include "emulation/Machine.h"
#include "emulation/PCE.h"
#include "io/Clock.h"
#include "io/IO.h"
#include "io/IO_IRQ.h"
#include "platform/FrameSink.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/VideoTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessel::test {

// Keeps the geometry of every frame handed over (the pixels only while it is handed over) and
// answers with `skipNext`.
class TestSink final : public FrameSink {
  public:
    bool FrameDone(const VideoFrame& frame) override {
        frames.push_back(frame);
        firstPixel = frame.pixels ? *frame.pixels : 0;
        return skipNext;
    }
    std::vector<VideoFrame> frames;
    uint16_t firstPixel = 0;
    bool skipNext = false;
};

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MachineInstall();
        SetFrameSink(&sink);
        BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
        SetReg(MWR, 0x00);
        SetReg(HDR, 0x1F);
        IrqMask = 0;
        IrqStatus = 0;
    }
    // Uninstalled, so that a machine started after this test installs everything afresh.
    void TearDown() override {
        SetFrameSink(nullptr);
        IoShutdown();
    }

    static void Out(uint16_t address, uint8_t value) { IoPage.write[address](value); }
    static uint8_t In(uint16_t address) { return IoPage.read[address](); }
    static void Select(int r) { Out(0x0000, static_cast<uint8_t>(r)); }
    static void SetReg(int r, uint16_t value) {
        Select(r);
        Out(0x0002, value & 0xFF);
        Out(0x0003, value >> 8);
    }
    static void WriteVram(uint16_t address, uint16_t word) {
        SetReg(MAWR, address);
        SetReg(VWR, word);
    }
    // Palette entry `entry` set to 9-bit colour `colour` through the ports.
    static void SetColour(uint16_t entry, uint16_t colour) {
        Out(0x0402, entry & 0xFF);
        Out(0x0403, entry >> 8);
        Out(0x0404, colour & 0xFF);
        Out(0x0405, colour >> 8);
    }
    // One line: the last line's video events still due, then the clock moved on by a line, to
    // the line's start.
    static void NextLine() {
        RunLineEvents();
        CycleCounter += CyclesPerLine;
        VdcLine(ClockNow());
    }
    static void RunLines(int n) {
        for (int i = 0; i < n; ++i)
            NextLine();
    }
    // Runs lines until CurrentLine is `line`.
    static void RunToLine(int line) {
        do
            NextLine();
        while (Vdc.CurrentLine != line);
    }
    // The line's own video events (the vertical-blank interrupt at its display start, the DMAs'
    // ends), the clock moved to each in turn.
    static void RunLineEvents() {
        const int64_t end = VdcTiming.LineStart + CyclesPerLine;
        for (int64_t at = VdcNextEvent(); at < end; at = VdcNextEvent()) {
            CycleCounter += static_cast<int32_t>(std::max<int64_t>(at - ClockNow(), 0));
            VdcEvent();
        }
    }
    // The clock moved to the end of the VRAM copy under way (moving to the blank first when the
    // copy waits for it), and the events run.
    static void RunVramCopy() {
        if (VdcTiming.CopyEndAt == ClockNever) RunToLine(Vdc.DisplayEndLine + 1);
        RunVramEvents();
    }
    // The clock moved through the sprite-table DMA and the VRAM copy under way, their events run.
    static void RunVramEvents() {
        for (;;) {
            const int64_t table =
                VdcTiming.TableStartAt == ClockNever ? ClockNever : VdcTiming.TableStartAt + 1366;
            const int64_t at = std::min(table, VdcTiming.CopyEndAt);
            if (at == ClockNever) return;
            CycleCounter += static_cast<int32_t>(std::max<int64_t>(at - ClockNow(), 0));
            VdcEvent();
        }
    }

    TestSink sink;
};

} // namespace tessel::test
