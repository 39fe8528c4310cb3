#include "emulation/RunAhead.h"

#include "cpu/CPU.h"
#include "emulation/FramePresenter.h"
#include "emulation/PCE.h"
#include "sound/SoundOutput.h"
#include "video/IO_Video.h"

#include <algorithm>

namespace tessel {

namespace {
int Frames = 0;
bool Held = false;
TMachineMark Mark; // the worker's alone; its bytes are allocated once
} // namespace

void PceSetRunAhead(int frames) {
    PceChangeParked([&] { Frames = std::clamp(frames, 0, RunAheadMax); });
}

int PceRunAhead() {
    return Frames;
}

void RunAheadHold(bool held) {
    Held = held;
}

bool RunAheadActive() {
    return Frames > 0;
}

bool RunAheadShowsReal() {
    return Frames == 0 || Held;
}

// A frame the presenter was told to skip (the machine is late) shows nothing, ahead or not.
void RunAheadFrame() {
    if (Frames == 0 || Held || Vdc.FrameSkip) return;
    PceMarkTake(Mark);
    SoundHold();
    CpuHoldCheck(true);
    PresenterRunAhead(Frames);
    Vdc.FrameSkip = Frames > 1; // only the last frame run ahead is drawn
    PceRunFrames(Frames);
    PresenterRunAhead(0);
    CpuHoldCheck(false);
    PceMarkRestore(Mark);
    SoundRelease();
}

} // namespace tessel
