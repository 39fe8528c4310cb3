// The headless machine the fuzzers run on their own thread: virtual clock (no pacing sleeps),
// memory surface, a recording sound device, nothing held on the pads.
#pragma once
#include "emulation/PCE.h"
#include "platform/Platform.h"
#include "platform/headless/MemorySurface.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/headless/VirtualClock.h"
#include "platform/headless/WavSound.h"
#include "video/IO_Palette.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessel::fuzz {

class FuzzMachine {
  public:
    FuzzMachine() {
        char pattern[] = "/tmp/tessel-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir_ = pattern;
        Platform& host = Host();
        host.clock = &clock_;
        host.display = &surface_;
        host.input = &input_;
        host.sound = &sound_;
        BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
        PceInit();
    }
    ~FuzzMachine() {
        PceShutdown();
        Host() = Platform{&SystemClock()};
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
        std::string path = Path(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
        return path;
    }

    // Runs the loaded machine on this thread; false when the processor broke.
    bool RunFrames(int frames) {
        return PceRunHere(int64_t{frames} * CyclesPerFrame, AdvanceSound, &sound_) >= 0;
    }

  private:
    static void AdvanceSound(void* sound) { static_cast<WavSoundDevice*>(sound)->Advance(CyclesPerFrame); }

    std::string dir_;
    VirtualClock clock_;
    MemorySurface surface_;
    ScriptedInput input_;
    WavSoundDevice sound_{10};
};

} // namespace tessel::fuzz
