// tessel-headless: the emulator without a window, for tests, benchmarks, screenshots and
// checking a ROM from a terminal.
#include "cpu/CPU.h"
#include "debug/DebugInfo.h"
#include "debug/Debugger.h"
#include "debug/Symbols.h"
#include "emulation/Cheats.h"
#include "emulation/PCE.h"
#include "emulation/RunAhead.h"
#include "hosts/headless/Screenshot.h"
#ifndef TESSEL_NO_ARCHIVES
#include "platform/archive/RomLoader.h"
#endif
#include "hosts/headless/DapMain.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/WavSound.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "video/IO_Video.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessel;

// An archive gives its first image; a build without archive support takes image files only.
bool LoadRom(const std::string& path) {
#ifdef TESSEL_NO_ARCHIVES
    return PceLoadRom(path);
#else
    return LoadRomOrArchive(path);
#endif
}

struct Options {
    std::string rom;
    long frames = 60;
    long callCycles = CyclesPerFrame; // processor cycles a run-loop call
    std::string screenshot, wav, loadState, saveState, input;
    std::string symbols, debugInfo, dumpRam, dumpVram, trace;
    long exitOnWrite = -1; // a logical address
    bool hash = false;
    bool unthrottled = false;
    bool stopOnUndefined = false;
    int soundFormat = 10; // 44100 x 16 x 1
    int runAhead = 0;
    Region region = Region::Auto;
    std::vector<TCheat> cheats;
};

void Usage() {
    std::fprintf(
        stderr,
        "usage: tessel-headless ROM [--frames N] [--call-cycles N] [--screenshot out.png]\n"
        "       [--hash] [--wav out.wav] [--sound-format 0-11] [--load-state F] [--save-state F]\n"
        "       [--input SCRIPT] [--unthrottled] [--symbols FILE] [--dump-ram FILE] [--dump-vram FILE]\n"
        "       [--stop-on-undefined] [--exit-on-write ADDR] [--trace FILE] [--debug-info FILE]\n"
        "       [--run-ahead 0-4] [--region auto|pce|tg16] [--cheat ADDR:VAL[:CMP]]...\n"
        "       tessel-headless --dap    (a Debug Adapter Protocol session on stdin/stdout)\n");
}

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == 0 && value >= low && value <= high;
}

// A logical address in hexadecimal: 3FFF, $3FFF or 0x3FFF.
bool ParseAddress(const char* text, long& value) {
    if (*text == '$') ++text;
    char* end = nullptr;
    value = std::strtol(text, &end, 16);
    return end != text && *end == 0 && value >= 0 && value <= 0xFFFF;
}

bool ParseRegion(const std::string& text, Region& region) {
    constexpr std::pair<const char*, Region> Names[] = {
        {"auto", Region::Auto}, {"pce", Region::Pce}, {"tg16", Region::Tg16}};
    for (const auto& [name, value] : Names)
        if (text == name) {
            region = value;
            return true;
        }
    return false;
}

// A refused code is said why before the usage.
bool ParseCheat(const std::string& text, std::vector<TCheat>& cheats) {
    std::string error;
    std::optional<TCheat> cheat = CheatParse(text, error);
    if (!cheat) {
        std::fprintf(stderr, "tessel-headless: --cheat %s: %s\n", text.c_str(), error.c_str());
        return false;
    }
    cheats.push_back(*cheat);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        long number = 0;
        std::string text;
        if (arg == "--frames") {
            if (!next(text) || !ParseNumber(text.c_str(), 0, 100000000, options.frames)) return false;
        } else if (arg == "--call-cycles") {
            if (!next(text) || !ParseNumber(text.c_str(), 1, RunLoopBudget, options.callCycles)) return false;
        } else if (arg == "--sound-format") {
            if (!next(text) || !ParseNumber(text.c_str(), 0, 11, number)) return false;
            options.soundFormat = static_cast<int>(number);
        } else if (arg == "--run-ahead") {
            if (!next(text) || !ParseNumber(text.c_str(), 0, RunAheadMax, number)) return false;
            options.runAhead = static_cast<int>(number);
        } else if (arg == "--region") {
            if (!next(text) || !ParseRegion(text, options.region)) return false;
        } else if (arg == "--cheat") {
            if (!next(text) || !ParseCheat(text, options.cheats)) return false;
        } else if (arg == "--screenshot" && ScreenshotsBuilt) {
            if (!next(options.screenshot)) return false;
        } else if (arg == "--wav") {
            if (!next(options.wav)) return false;
        } else if (arg == "--load-state") {
            if (!next(options.loadState)) return false;
        } else if (arg == "--save-state") {
            if (!next(options.saveState)) return false;
        } else if (arg == "--input") {
            if (!next(options.input)) return false;
        } else if (arg == "--exit-on-write") {
            if (!next(text) || !ParseAddress(text.c_str(), options.exitOnWrite)) return false;
        } else if (arg == "--trace") {
            if (!next(options.trace)) return false;
        } else if (arg == "--symbols") {
            if (!next(options.symbols)) return false;
        } else if (arg == "--debug-info") {
            if (!next(options.debugInfo)) return false;
        } else if (arg == "--dump-ram") {
            if (!next(options.dumpRam)) return false;
        } else if (arg == "--dump-vram") {
            if (!next(options.dumpVram)) return false;
        } else if (arg == "--hash") {
            options.hash = true;
        } else if (arg == "--unthrottled") {
            options.unthrottled = true;
        } else if (arg == "--stop-on-undefined") {
            options.stopOnUndefined = true;
        } else if (!arg.empty() && arg[0] != '-' && options.rom.empty()) {
            options.rom = arg;
        } else {
            return false;
        }
    }
    return !options.rom.empty();
}

bool WriteBytes(const std::string& path, const void* bytes, size_t size) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    return file && std::fwrite(bytes, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
}

// Work RAM as it stands (8 KB), and VRAM as 32768 little-endian words (64 KB).
bool DumpRam(const std::string& path) {
    return WriteBytes(path, WorkRam, sizeof WorkRam);
}

bool DumpVram(const std::string& path) {
    uint8_t bytes[VramWords * 2];
    for (int i = 0; i < VramWords; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(Vram[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(Vram[i] >> 8);
    }
    return WriteBytes(path, bytes, sizeof bytes);
}

// The symbol file named on the command line, or the one beside the ROM. A refused file named on
// the command line stops the run; one found beside the ROM is only reported.
bool LoadSymbols(const Options& options, TSymbolTable& symbols) {
    std::string path = options.symbols.empty() ? SymbolFileBeside(options.rom) : options.symbols;
    if (path.empty()) return true;
    std::string error;
    if (symbols.Load(path, error)) {
        std::printf("symbols: %zu (%s)\n", symbols.Size(), path.c_str());
        return true;
    }
    std::fprintf(stderr, "tessel-headless: %s\n", error.c_str());
    return options.symbols.empty();
}

// The debug file named on the command line, or the one beside the ROM, read once the ROM is
// mapped (its labels' banks are the image's); its labels name places unless a symbol file was
// named. As with symbol files, only a refused file that was named stops the run.
bool LoadDebugInfo(const Options& options, TDebugInfo& info, const TSymbolTable*& labels) {
    std::string path = options.debugInfo.empty() ? DebugInfoFileBeside(options.rom) : options.debugInfo;
    if (path.empty()) return true;
    std::string error;
    if (!info.Load(path, options.rom, error)) {
        std::fprintf(stderr, "tessel-headless: %s\n", error.c_str());
        return options.debugInfo.empty();
    }
    std::printf("debug info: %zu files, %zu symbols (%s)\n", info.Files().size(), info.Symbols().Size(),
                path.c_str());
    if (options.symbols.empty()) labels = &info.Symbols();
    return true;
}

// After a stop at the write watched by --exit-on-write: the byte written. A store tells it
// before it runs; any other instruction runs first and the byte is read back.
int WrittenValue(uint16_t address) {
    int value = DebugLastStop().value;
    if (value >= 0) return value;
    DebugClearBreakpoints();
    DebugStepInto();
    PceRunHere(CyclesPerFrame);
    return CpuPeek(address);
}

int Run(const Options& options) {
    std::unique_ptr<WavSoundDevice> sound;
    if (!options.wav.empty()) {
        SoundFormat format = SoundFormatAt(options.soundFormat);
        uint64_t bytes = static_cast<uint64_t>(double(options.frames) * format.rate / FramesPerSecond) *
                         uint64_t(format.channels * format.bits / 8);
        if (bytes > WavSoundDevice::MaxDataBytes) {
            std::fprintf(
                stderr,
                "tessel-headless: %ld frames of sound make %llu bytes, more than a WAV file can hold\n",
                options.frames, static_cast<unsigned long long>(bytes));
            return 2;
        }
        sound = std::make_unique<WavSoundDevice>(options.soundFormat, options.wav);
        if (!sound->Initialised()) {
            std::fprintf(stderr, "tessel-headless: %s\n", sound->Error().c_str());
            return 1;
        }
    }
    HeadlessHost host(sound.get());
    if (!options.input.empty()) {
        std::string error;
        if (!host.input.Load(options.input, error)) {
            std::fprintf(stderr, "tessel-headless: %s\n", error.c_str());
            return 2;
        }
    }

    TSymbolTable symbols;
    if (!LoadSymbols(options, symbols)) return 1;

    CpuSetStopOnUndefined(options.stopOnUndefined);
    CatchEndSignals(PceRequestStop);
    PceInit();
    PceSetRegion(options.region);
    int status = 0;
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "tessel-headless: %s\n", what);
        status = 1;
    };
    if (!LoadRom(options.rom)) {
        PceShutdown();
        return 1; // the log has said why
    }
    if (!options.loadState.empty() && !PceLoadState(options.loadState)) fail("Could not load state");
    std::vector<TCheat> cheats = host.input.Cheats(); // the script's, then the command line's
    cheats.insert(cheats.end(), options.cheats.begin(), options.cheats.end());
    PceSetCheats(cheats);
    PceSetRunAhead(options.runAhead);
    TDebugInfo info;
    const TSymbolTable* labels = &symbols;
    if (!LoadDebugInfo(options, info, labels)) fail("the debug file was refused");
    DebugSetSymbols(labels);
    std::string error;
    if (status == 0 && !options.trace.empty() && !DebugStartTrace(options.trace, error)) fail(error.c_str());
    if (status == 0) {
        auto start = std::chrono::steady_clock::now();
        int watch = -1;
        if (options.exitOnWrite >= 0) {
            auto address = static_cast<uint16_t>(options.exitOnWrite);
            watch = DebugAddBreakpoint({BreakKind::Write, MemorySpace::Logical, address, address});
        }
        int64_t ran =
            PceRunHere(int64_t{options.frames} * CyclesPerFrame, static_cast<int32_t>(options.callCycles));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bool written = watch >= 0 && ran < 0 && DebugLastStop().breakpoint == watch;
        if (EndSignal()) {
            // Stopped by the user: nothing is written (a recording begun is removed).
            std::fprintf(stderr, "tessel-headless: stopped by signal %d\n", EndSignal());
            DebugStopTrace();
            DebugSetSymbols(nullptr);
            PceShutdown();
            return 128 + EndSignal();
        }
        if (written) {
            uint16_t pc = DebugLastStop().pc;
            int value = WrittenValue(static_cast<uint16_t>(options.exitOnWrite));
            std::printf("exit-on-write: $%04lX = %d at $%04X\n", options.exitOnWrite, value, pc);
            status = value;
        } else if (ran < 0) {
            fail("CPU Broken. Paused");
        } else {
            std::printf("cycles: %lld\n", static_cast<long long>(ran));
            if (watch >= 0) fail("the program did not write to the --exit-on-write address");
        }
        if (options.unthrottled && seconds > 0) {
            double fps = static_cast<double>(options.frames) / seconds;
            std::printf("fps: %.1f (%.1fx real time)\n", fps, fps / FramesPerSecond);
        }
        const MemorySurface& shown = host.surface;
        if constexpr (ScreenshotsBuilt)
            if (!options.screenshot.empty() &&
                !WritePng(options.screenshot, shown.Presented(), shown.Width(), shown.Height()))
                fail("cannot write the screenshot");
        if (options.hash)
            std::printf("hash: %s\n",
                        HashText(SurfaceHash(shown.Presented(), shown.Width(), shown.Height())).c_str());
        if (!options.saveState.empty() && !PceSaveState(options.saveState)) fail("Could not save state");
        if (sound && !sound->Finish()) fail(sound->Error().c_str());
        if (!options.dumpRam.empty() && !DumpRam(options.dumpRam)) fail("cannot write the RAM dump");
        if (!options.dumpVram.empty() && !DumpVram(options.dumpVram)) fail("cannot write the VRAM dump");
    }
    DebugStopTrace();
    DebugSetSymbols(nullptr);
    PceShutdown();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--dap") == 0) {
        try {
            return RunDap(LoadRom);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tessel-headless: %s\n", error.what());
            return 1;
        }
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessel-headless: %s\n", error.what());
        return 1;
    }
}
