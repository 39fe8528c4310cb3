// The headless machine the fuzzers run on their own thread: virtual clock (no pacing sleeps),
// memory surface, a recording sound device, nothing held on the pads.
#pragma once
#include "emulation/PCE.h"
#include "hosts/headless/HeadlessHost.h"
#include "sound/Mixer.h"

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
        Host().messageBox = [](const std::string&, const std::string&) {}; // refusals are expected
        PceInit();
    }
    ~FuzzMachine() {
        PceShutdown();
        Host().messageBox = nullptr;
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
    bool RunFrames(int frames) { return PceRunHere(int64_t{frames} * CyclesPerFrame) >= 0; }
    // A few lines only: enough to run whatever was loaded, fast enough for long runs.
    bool RunLines(int lines) { return PceRunHere(int64_t{lines} * CyclesPerLine) >= 0; }

  private:
    std::string dir_;
    Mixer sound_{10}; // synthesises everything, keeps nothing
    HeadlessHost host_{&sound_};
};

// The fuzzer's one machine, made on first use.
inline FuzzMachine& TheMachine() {
    static FuzzMachine machine;
    return machine;
}

} // namespace tessel::fuzz
