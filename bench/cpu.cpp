// The processor alone on a loop of mixed instructions, in line-sized slices as the run loop
// gives them. Reports emulated cycles per second and that rate as a multiple of the console's.
#include "cpu/CPU.h"
#include "debug/Debugger.h"
#include "emulation/Machine.h"
#include "io/IO.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace tessel;

constexpr double ConsoleHz = 7.16e6;

// $E000: a loop of loads, stores, arithmetic, shifts, stack, calls and branches over zero page,
// work RAM and ROM tables, with a short block transfer every 256 rounds.
const uint8_t Program[] = {
    0xA2, 0x00,                               // $E000 LDX #0
    0xA0, 0x10,                               //       LDY #$10
    0x64, 0x10,                               //       STZ $10
    0x64, 0x11,                               //       STZ $11
    0xA9, 0x00,                               //       LDA #<$2200
    0x85, 0x20,                               //       STA $20
    0xA9, 0x22,                               //       LDA #>$2200
    0x85, 0x21,                               //       STA $21
                                              // loop ($E010):
    0xBD, 0x00, 0xE1,                         //       LDA $E100,X
    0x18,                                     //       CLC
    0x65, 0x10,                               //       ADC $10
    0x85, 0x10,                               //       STA $10
    0x91, 0x20,                               //       STA ($20),Y
    0x9D, 0x00, 0x23,                         //       STA $2300,X
    0x4A,                                     //       LSR A
    0x0A,                                     //       ASL A
    0x45, 0x11,                               //       EOR $11
    0x29, 0x7F,                               //       AND #$7F
    0xC9, 0x40,                               //       CMP #$40
    0x90, 0x02,                               //       BCC +2
    0xE6, 0x11,                               //       INC $11
    0x48,                                     //       PHA
    0x20, 0x60, 0xE0,                         //       JSR $E060
    0x68,                                     //       PLA
    0x24, 0x10,                               //       BIT $10
    0xB1, 0x20,                               //       LDA ($20),Y
    0x88,                                     //       DEY
    0xE8,                                     //       INX
    0xD0, 0xDA,                               //       BNE loop
    0x73, 0x00, 0x23, 0x00, 0x24, 0x20, 0x00, // TII $2300, $2400, 32
    0x80, 0xD1,                               //       BRA loop
};
const uint8_t Subroutine[] = {
    0xA5, 0x11,       //       $E060 LDA $11
    0x6D, 0x00, 0x23, // ADC $2300
    0x8D, 0x01, 0x23, // STA $2301
    0x60,             // RTS
};

void RunMixedLoop(benchmark::State& state) {
    MachineInstall();
    std::vector<uint8_t> image(8200, 0xEA);
    std::memcpy(image.data(), Program, sizeof Program);
    std::memcpy(image.data() + 0x60, Subroutine, sizeof Subroutine);
    for (int i = 0; i < 256; ++i)
        image[0x100 + i] = static_cast<uint8_t>(i * 37 + 11);
    image[0x1FFE] = 0x00;
    image[0x1FFF] = 0xE0;
    CpuMapRom(image.data(), 1);
    CpuReset();
    CpuSetSlow(false); // the high speed, where programs switch first
    int64_t cycles = 0;
    for (auto _ : state) {
        int64_t before = CpuCycles;
        for (int line = 0; line < 263; ++line) // one frame's lines
            benchmark::DoNotOptimize(CpuRunUntil(CpuCycles + 455));
        cycles += CpuCycles - before;
    }
    state.counters["cycles_per_s"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(cycles) / ConsoleHz, benchmark::Counter::kIsRate);
    IoShutdown();
}

void BM_CpuMixedLoop(benchmark::State& state) {
    RunMixedLoop(state);
}
BENCHMARK(BM_CpuMixedLoop)->Unit(benchmark::kMicrosecond);

// The same loop while a debugger watches it: an execution breakpoint it never reaches and a
// write breakpoint on work RAM it never writes; with argument 1 that range covers zero-page
// bytes too, so that every zero-page instruction is looked at.
void BM_CpuMixedLoopWithBreakpoints(benchmark::State& state) {
    DebugAddBreakpoint({BreakKind::Execute, MemorySpace::Logical, 0xE070});
    uint16_t first = state.range(0) ? 0x2080 : 0x3000;
    DebugAddBreakpoint({BreakKind::Write, MemorySpace::Logical, first, static_cast<uint16_t>(first + 0x7F)});
    RunMixedLoop(state);
    if (DebugLastStop().reason != StopReason::None) state.SkipWithError("a breakpoint was met");
    DebugClearBreakpoints();
}
BENCHMARK(BM_CpuMixedLoopWithBreakpoints)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
