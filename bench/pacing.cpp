// The frame pacer on the system clock: runs a ROM on the worker thread at 60 frames per second,
// as the window does, and prints the frame-to-frame intervals of the presented frames and the
// share of one core the process used.
//
//     bench_pacing ROM [SECONDS]
#include "emulation/PCE.h"
#include "hosts/headless/MemorySurface.h"
#include "platform/Platform.h"
#include "video/IO_Palette.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace tessel;

// Notes the moment of every presentation (room for all of them is made before the run).
class TimedSurface final : public Display {
  public:
    explicit TimedSurface(size_t frames) { times.reserve(frames); }
    void Present(const VideoFrame& frame) override {
        if (times.size() < times.capacity()) times.push_back(SystemClock().Counter());
        surface_.Present(frame);
    }
    void WaitForVerticalBlank() override {}
    std::vector<int64_t> times;

  private:
    MemorySurface surface_;
};

double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Milliseconds(int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pacing ROM [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    TimedSurface display(static_cast<size_t>(seconds) * 60 + 600);
    Host().display = &display;
    BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
    PceInit();
    if (!PceLoadRom(argv[1])) return 1;
    display.times.clear();
    const double cpuBefore = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    PceResume();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    PcePause();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessSeconds() - cpuBefore;
    PceShutdown();
    Host().display = nullptr;

    std::vector<int64_t> intervals;
    for (size_t i = 1; i < display.times.size(); ++i)
        intervals.push_back(display.times[i] - display.times[i - 1]);
    if (intervals.empty()) return 1;
    std::sort(intervals.begin(), intervals.end());
    const size_t n = intervals.size();
    std::printf("frames %zu in %.2f s (%.2f per second)\n", display.times.size(), wall,
                static_cast<double>(display.times.size()) / wall);
    std::printf("frame to frame: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms, best %.3f ms\n",
                Milliseconds(intervals[n / 2]), Milliseconds(intervals[std::min(n - 1, n * 99 / 100)]),
                Milliseconds(intervals.back()), Milliseconds(intervals.front()));
    std::printf("processor: %.2f s over %.2f s, %.1f%% of one core\n", cpu, wall, 100.0 * cpu / wall);
    return 0;
}
