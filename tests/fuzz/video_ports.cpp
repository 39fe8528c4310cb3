// Random sequences of colour encoder and video controller port accesses, lines and frames, and
// video state blocks patched from the current one and loaded back.
#include "cpu/CPU.h"
#include "emulation/Machine.h"
#include "emulation/PCE.h"
#include "hosts/headless/MemorySurface.h"
#include "hosts/headless/VirtualClock.h"
#include "io/Clock.h"
#include "io/IO.h"
#include "platform/Platform.h"
#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/VideoTiming.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tessel;

constexpr uint16_t Ports[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0400, 0x0402, 0x0403, 0x0404, 0x0405};
constexpr int PortCount = sizeof Ports / sizeof Ports[0];
constexpr int MaxLinesPerInput = 263 * 6;

VirtualClock FuzzClock;
MemorySurface Surface;

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return used_ < size_; }
    uint8_t Next() { return used_ < size_ ? data_[used_++] : 0; }
    uint16_t Next16() { return static_cast<uint16_t>(Next() | Next() << 8); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_video_ports: %s\n", what);
    std::abort();
}

void SetRegister(Input& in) {
    IoPage.write[0x0000](in.Next());
    IoPage.write[0x0002](in.Next());
    IoPage.write[0x0003](in.Next());
}

// Saves the video block, patches a few bytes of its record and loads it back: whatever the
// load accepts must be safe to run.
void PatchedLoad(Input& in) {
    static std::vector<uint8_t> block(StateBlockSize(VdcStateBlock));
    StateBlockSave(VdcStateBlock, block.data());
    for (int patches = in.Next() % 8; patches >= 0; --patches) {
        size_t offset = VramWords * 2 + in.Next16() % sizeof(VdcState);
        block[offset] = in.Next();
    }
    StateBlockLoad(VdcStateBlock, block);
}

// A line with the clock moved on to its start, then whatever video event is due.
void RunLine() {
    CycleCounter += CyclesPerLine;
    VdcLine(ClockNow());
    VdcEvent();
}

void CheckInvariants() {
    Require(Vdc.SelectedRegister >= 0 && Vdc.SelectedRegister < VdcRegisterCount, "register selection");
    Require(Vdc.DisplayWidth >= 8 && Vdc.DisplayWidth <= MaxDisplayWidth, "display width");
    Require(Vdc.FirstDrawnLine >= 0 && Vdc.LastDrawnLine < FrameBufferLines, "drawn lines");
    Require(Vdc.CurrentLine >= 0 && Vdc.CurrentLine < 263, "line counter");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform& host = Host();
    host.clock = &FuzzClock;
    host.display = &Surface;
    BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
    MachineInstall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IoReset();
    Input in(data, size);
    int lines = 0;
    while (in.More()) {
        uint8_t op = in.Next();
        switch (op & 7) {
        case 0:
        case 1: IoPage.write[Ports[in.Next() % PortCount]](in.Next()); break;
        case 2: IoPage.read[Ports[in.Next() % PortCount]](); break;
        case 3:
        case 4: SetRegister(in); break;
        case 5:
            for (int n = in.Next(); n > 0 && lines < MaxLinesPerInput; --n, ++lines)
                RunLine();
            break;
        case 6:
            for (int n = 0; n < 263 && lines < MaxLinesPerInput; ++n, ++lines)
                RunLine();
            break;
        case 7:
            if (op & 0x80)
                PatchedLoad(in);
            else
                BuildColourTable(in.Next16(), in.Next16(), in.Next16());
            break;
        }
        CheckInvariants();
    }
    return 0;
}
