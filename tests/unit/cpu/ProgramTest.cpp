// Test programs run on the whole machine: a mixed instruction loop, interrupts entering and
// returning, block transfers spanning many slices.
#include "cpu/CPU.h"
#include "cpu/CPU_Core.h"
#include "emulation/PCE.h"
#include "io/IO_Timer.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace tessel::test {
namespace {

uint16_t Word(int at) {
    return static_cast<uint16_t>(WorkRam[at] | WorkRam[at + 1] << 8);
}

TEST(Programs, MixedLoopComputesWhatItShould) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cpu_mixed"));
    ASSERT_GT(machine.RunFrames(10), 0);
    // The same computation, done here.
    uint16_t sum = 0;
    uint8_t rot = 0, negative = 0;
    for (int n = 0; n < 1000; ++n) {
        uint8_t t = static_cast<uint8_t>((n & 0x3F) * 29 + 7);
        sum = static_cast<uint16_t>(sum + t);
        rot = static_cast<uint8_t>(((rot << 1) | (rot >> 7)) ^ t);
        if (rot & 0x80) ++negative;
    }
    EXPECT_EQ(WorkRam[8], 0xA5) << "the loop did not finish";
    EXPECT_EQ(Word(0), sum);
    EXPECT_EQ(Word(2), 0x1000); // 1000 in decimal digits
    EXPECT_EQ(Word(4), 1000);
    EXPECT_EQ(WorkRam[6], rot);
    EXPECT_EQ(WorkRam[7], negative);
    EXPECT_EQ(CpuGetRegisters().s, 0xFF);
}

TEST(Programs, InterruptsEnterAndReturnWithoutDisturbingTheMainLoop) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cpu_irq"));
    ASSERT_GT(machine.RunFrames(60), 0);
    // A timer request every 4 ticks from the first tick on, the last one taken well before the
    // end; one vertical blank per frame.
    static_assert(CyclesPerFrame == 263 * 455 && CyclesPerTimerTick == 1024);
    constexpr int64_t Cycles = 60 * CyclesPerFrame, Period = 4 * CyclesPerTimerTick;
    static_assert(Cycles % Period > CyclesPerTimerTick / 2);
    EXPECT_EQ(Word(0), Cycles / Period);
    EXPECT_EQ(Word(2), 60);
    EXPECT_GT(Word(4), 1000);
    EXPECT_EQ(WorkRam[6], 0) << "registers, flags or stack changed under the main loop";
}

TEST(Programs, UndefinedOpcodesAndStraySetRunAsOnTheConsole) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cpu_undefined"));
    ASSERT_GE(machine.RunFrames(1), 0) << "the processor stopped";
    EXPECT_EQ(WorkRam[7], 0xA5) << "the program did not finish";
    const uint8_t expected[] = {0x11, 6, 0x22, 0x22, 0x0F, 0x0F};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(WorkRam[i], expected[i]) << i;
    EXPECT_EQ(WorkRam[6], 0x0F); // the T-mode target
}

TEST(Programs, BlockTransfersSpanningSlicesMoveEveryByte) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cpu_block"));
    ASSERT_GT(machine.RunFrames(2), 0);
    auto rom = ReadFile(RomPath("cpu_block"));
    ASSERT_EQ(rom.size(), 8192u);
    EXPECT_EQ(WorkRam[0], 0xA5);
    EXPECT_EQ(WorkRam[1], 1) << "the program found a difference";
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(WorkRam[0x400 + i], rom[i]) << i;
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(WorkRam[0x1400 + i], i & 1 ? 0x3C : 0xC3) << i;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(WorkRam[0x1B00 + i], rom[0xF00 + i]) << i;
    EXPECT_EQ(WorkRam[0x1AFF], 0);
}

// A 2.5-MB card reads the markers of its fixed part and of three windows as it switches them.
TEST(Programs, LargeCardSwitchesItsWindows) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("card_large"));
    ASSERT_GE(machine.RunFrames(1), 0);
    const uint8_t expected[8] = {0xA0, 0xB0, 0xA2, 0xB2, 0xC0, 0xA1, 0xA1, 0x5A};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(WorkRam[i], expected[i]) << i;
}

// The state file has no field for the window; after a load into a freshly reset card the
// window comes back from the pages, so a bank mapped afterwards shows the saved window.
TEST(Programs, LargeCardWindowSurvivesASaveAndLoad) {
    TempDir dir;
    TestMachine machine;
    ASSERT_TRUE(machine.Load("card_large"));
    ASSERT_GE(machine.RunFrames(1), 0);
    ASSERT_EQ(WorkRam[7], 0x5A);
    ASSERT_TRUE(PceSaveState(dir.Path("state")));
    PceReset(); // window 0 again
    ASSERT_TRUE(PceLoadState(dir.Path("state")));
    EXPECT_EQ(CpuPeek(0x4000), 0xA1);
    ASSERT_TRUE(CpuSetPage(3, 0x7F));
    EXPECT_EQ(CpuPeek(0x6000), 0xB1) << "bank $7F shows window 1";
}

// The words the timing programs show (cycles.inc: how many rounds of each test's loop fit in
// 32768 cycles; test 63 of cpu_cycles, in 65536 while 32 interrupts are taken), as the reference
// emulator shows them. Its timer's phase is not ours, so a count may be one round off, two in a
// long window; one cycle more or less in a loop moves its count by 12 or more (3 in test 63).
constexpr uint16_t ReferenceCycles[] = {
    0x0CBE, 0x0AA0, 0x07F9, 0x091B, 0x0AA0, 0x091B, 0x0716, 0x07F9, 0x051C, 0x0552, 0x0614, 0x07F9, 0x0AA0,
    0x06B8, 0x091B, 0x0782, 0x0AA0, 0x051C, 0x03DE, 0x0782, 0x0AA0, 0x091B, 0x03DE, 0x0346, 0x0281, 0x0782,
    0x0782, 0x091B, 0x0881, 0x0782, 0x0782, 0x0881, 0x0782, 0x07F9, 0x0782, 0x0782, 0x0716, 0x091B, 0x0782,
    0x09CF, 0x0AA0, 0x0881, 0x0881, 0x0881, 0x0614, 0x06B8, 0x05CD, 0x07F9, 0x0782, 0x0AA0, 0x091B, 0x0346,
    0x0346, 0x0346, 0x0346, 0x0782, 0x0AA0, 0x06B8, 0x0AA0, 0x0614, 0x091B, 0x091B, 0x051C, 0x18DC};
constexpr uint16_t ReferenceWaits[] = {0x0CBF, 0x07FA, 0x0800, 0x0882, 0x0882, 0x0882, 0x0882,
                                       0x07F9, 0x0881, 0x0671, 0x066B, 0x0882, 0x0882, 0x02C7,
                                       0x031E, 0x0347, 0x0347, 0x031E, 0x06B8, 0x0782, 0x07F9,
                                       0x07FA, 0x029C, 0x02D4, 0x07FA, 0x0671, 0x02D5};
// On the reference the timer-timed counts of a read of $0400 and of two video controller accesses
// a round change with where the loop starts (the loop of two ST0s counts 0671 started at once,
// 0662 started two or three cycles later), while timed by raster interrupts the same loops count
// exactly as ours: a whole cycle of wait each. Those tests are held to 1%.
constexpr size_t CountsThatMoveWithTheStart[] = {2, 9, 10, 25};
constexpr uint16_t ReferenceFlags[] = {0x001F, 0x00DF, 0x00D5, 0x00D5, 0x0043, 0x0001, 0x005A, 0x5C10,
                                       0x5C16, 0x5F00, 0xDD99, 0x5F00, 0x5D64, 0x5C26, 0x5D09, 0xDC99,
                                       0x5D05, 0xDC99, 0xDDE9, 0x5F00, 0x5D0F, 0x0F30, 0x1F00, 0x1F00,
                                       0x1C10, 0x9DFF, 0x9DA0, 0x1D0A, 0x0F30};

// The results the program left at $2200, one word each.
std::vector<uint16_t> Shown(const char* program, size_t count) {
    TestMachine machine;
    EXPECT_TRUE(machine.Load(program));
    EXPECT_GT(machine.RunFrames(60), 0);
    std::vector<uint16_t> words;
    for (size_t i = 0; i < count; ++i)
        words.push_back(Word(0x200 + 2 * static_cast<int>(i)));
    return words;
}

void ExpectRoundsAsTheReference(const char* program, std::span<const uint16_t> reference,
                                std::span<const size_t> looser = {}) {
    auto shown = Shown(program, reference.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        bool loose = std::find(looser.begin(), looser.end(), i) != looser.end();
        double tolerance = loose ? reference[i] / 100.0 : 2.0;
        EXPECT_NEAR(shown[i], reference[i], tolerance)
            << program << " test " << i << ": " << std::hex << shown[i] << ", the reference " << reference[i];
    }
}

TEST(Programs, InstructionTimesAsTheReferenceShowsThem) {
    ExpectRoundsAsTheReference("cpu_cycles", ReferenceCycles);
}

TEST(Programs, VideoPortWaitStatesAsTheReferenceShowsThem) {
    ExpectRoundsAsTheReference("cpu_waits", ReferenceWaits, CountsThatMoveWithTheStart);
}

TEST(Programs, PushedStatusTmaAndDecimalAsTheReferenceShowsThem) {
    auto shown = Shown("cpu_flags", std::size(ReferenceFlags));
    EXPECT_EQ(shown, std::vector<uint16_t>(std::begin(ReferenceFlags), std::end(ReferenceFlags)));
}

} // namespace
} // namespace tessel::test
