// The window's paint of one frame into its image, as the plain widget paints it: the frame's rows
// widened and scaled, nearest neighbour, at a whole factor, with scanlines off, at 25% and at 50%.
//
//     bench_paint --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "hosts/qt/DisplayWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

using namespace tessel;

// A frame of 256 x 224 dots in colours that change from dot to dot, as a game's do.
std::vector<uint16_t> Frame() {
    std::vector<uint16_t> pixels(256 * 224);
    uint32_t seed = 1;
    for (uint16_t& pixel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        pixel = static_cast<uint16_t>(seed >> 16);
    }
    return pixels;
}

void Paint(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    const ViewOptions view{Scaling::Whole, Shape::Television, false, static_cast<Scanlines>(state.range(1))};
    TDXDraw display(nullptr, false);
    display.SetView(view);
    const std::vector<uint16_t> pixels = Frame();
    display.Present({pixels.data(), 256, 224, 256, DotClock5Mhz});
    const QSize area = PictureSize(factor, {256, 224}, DotClock5Mhz, view);
    QImage window(area, QImage::Format_RGB32);
    QPainter painter(&window);
    for (auto _ : state) {
        display.PaintPicture(painter, area);
        benchmark::DoNotOptimize(window.constBits());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Factors 2-4; scanlines off (0), 25% (1), 50% (2).
BENCHMARK(Paint)->ArgNames({"factor", "scanlines"})->ArgsProduct({{2, 3, 4}, {0, 1, 2}});

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
