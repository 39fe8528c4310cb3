// The whole machine, headless, on each of our test programs and, when the shared real programs
// sit beside the checkout (or TESSEL_SHARED_ROMS names their folder), on each of them: emulated
// frames per second and that rate as a multiple of real time (x_realtime). Each program runs
// twice, with rewind capture off and on (every frame into a 128 MB buffer, as the window keeps
// it), so the two compare in one run; `--benchmark_enable_random_interleaving` with repetitions
// interleaves them. rewind_60s/ reports the bytes the buffer holds after 60 s of each program.
// run_ahead/N/ runs the demo and the shared programs N frames ahead (0-4), as the window does
// with that setting: us_per_frame less run_ahead/0's is what running ahead costs a frame.
#include "emulation/PCE.h"
#include "emulation/Rewind.h"
#include "emulation/RunAhead.h"
#include "hosts/headless/HeadlessHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tessel;

// One run-loop call's budget per iteration, as the worker runs it: a run-loop call keeps the
// slice it starts with, so iterations of a whole number of frames would all start at the same
// line phase and measure one slice length only.
constexpr int64_t CyclesPerIteration = RunLoopBudget;
constexpr int64_t WarmUpFrames = 120; // past the programs' start-up
constexpr size_t RewindCap = size_t{128} << 20;
constexpr int64_t KeptFrames = 60 * 60;

bool StartProgram(benchmark::State& state, const std::string& path) {
    PceInit();
    if (PceLoadRom(path) && PceRunHere(WarmUpFrames * CyclesPerFrame) >= 0) return true;
    state.SkipWithError("the program does not load or its processor stops");
    PceShutdown();
    return false;
}

void RunProgram(benchmark::State& state, const std::string& path, bool rewind, int runAhead) {
    HeadlessHost host;
    if (!StartProgram(state, path)) return;
    TRewindBuffer buffer(RewindCap);
    if (rewind) RewindCapture(&buffer);
    PceSetRunAhead(runAhead);
    for (auto _ : state)
        if (PceRunHere(CyclesPerIteration) < 0) {
            state.SkipWithError("the processor stopped");
            break;
        }
    RewindCapture(nullptr);
    PceSetRunAhead(0);
    PceShutdown();
    const double frames = static_cast<double>(state.iterations()) * CyclesPerIteration / CyclesPerFrame;
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    state.counters["us_per_frame"] =
        benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One pass of 60 s of play with capture on: what the buffer then holds.
void KeepMinute(benchmark::State& state, const std::string& path) {
    HeadlessHost host;
    if (!StartProgram(state, path)) return;
    TRewindBuffer buffer(RewindCap);
    for (auto _ : state) {
        buffer.Clear();
        RewindCapture(&buffer);
        if (PceRunHere(KeptFrames * CyclesPerFrame) < 0) state.SkipWithError("the processor stopped");
        RewindCapture(nullptr);
    }
    PceShutdown();
    state.counters["frames_kept"] = static_cast<double>(buffer.Frames());
    state.counters["bytes_kept"] = static_cast<double>(buffer.Bytes());
}

void RegisterFolder(const std::string& folder, const std::string& prefix) {
    std::error_code error;
    std::vector<std::filesystem::path> programs;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".pce") programs.push_back(entry.path());
    std::sort(programs.begin(), programs.end());
    for (const auto& program : programs) {
        const std::string name = prefix + program.stem().string();
        benchmark::RegisterBenchmark(("rewind_off/" + name).c_str(), RunProgram, program.string(), false, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rewind_on/" + name).c_str(), RunProgram, program.string(), true, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rewind_60s/" + name).c_str(), KeepMinute, program.string())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(1);
        if (prefix == "test/" && program.stem() != "demo") continue;
        for (int ahead = 0; ahead <= RunAheadMax; ++ahead)
            benchmark::RegisterBenchmark(("run_ahead/" + std::to_string(ahead) + "/" + name).c_str(),
                                         RunProgram, program.string(), false, ahead)
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    RegisterFolder(TESSEL_ROM_DIR, "test/");
    const char* shared = std::getenv("TESSEL_SHARED_ROMS");
    RegisterFolder(shared ? shared : TESSEL_SHARED_ROMS, "shared/");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
