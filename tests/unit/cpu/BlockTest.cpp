// The five block transfers: address sequences, cost, suspension across slices and across a save.
#include "CpuFixture.h"
#include "cpu/CPU_State.h"
#include "io/IO_IRQ.h"
#include "support/StateBlocks.h"

namespace tessel::test {
namespace {

enum : uint8_t { TII = 0x73, TDD = 0xC3, TIN = 0xD3, TIA = 0xE3, TAI = 0xF3 };

class Blocks : public CpuTest {
  protected:
    // The transfer at $E000, followed by a stopping opcode.
    void Transfer(uint8_t opcode, uint16_t source, uint16_t dest, uint16_t length) {
        Code(0xE000, {opcode, uint8_t(source), uint8_t(source >> 8), uint8_t(dest), uint8_t(dest >> 8),
                      uint8_t(length), uint8_t(length >> 8), 0x33});
        Boot();
        for (int i = 0; i < 8; ++i)
            WorkRam[i] = uint8_t(0xA0 + i);
    }
};

TEST_F(Blocks, TiiCopiesUpwardsAt17Plus6PerByte) {
    Transfer(TII, 0x2000, 0x2100, 4);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(elapsed, 17 + 4 * 6 + 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(WorkRam[256 + i], 0xA0 + i);
    EXPECT_EQ(WorkRam[260], 0);
    EXPECT_EQ(Registers().pc, 0xE008);
}

struct SequenceCase {
    const char* name;
    uint8_t opcode;
    uint16_t source, dest, length;
    std::vector<IoCall> calls;
    int perByte; // 6, and one more for each access to a video port (slots 0-7 are)
};
void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.name;
}

const SequenceCase SequenceCases[] = {
    {"TDD writes downwards", TDD, 0x2003, 0x0003, 3, {{true, 3, 0xA3}, {true, 2, 0xA2}, {true, 1, 0xA1}}, 7},
    {"TDD reads downwards", TDD, 0x0003, 0x2103, 2, {{false, 3, 0xFF}, {false, 2, 0xFF}}, 7},
    {"TIN keeps the destination",
     TIN,
     0x2000,
     0x0002,
     3,
     {{true, 2, 0xA0}, {true, 2, 0xA1}, {true, 2, 0xA2}},
     7},
    {"TIA alternates the destination",
     TIA,
     0x2000,
     0x0002,
     6,
     {{true, 2, 0xA0}, {true, 3, 0xA1}, {true, 2, 0xA2}, {true, 3, 0xA3}, {true, 2, 0xA4}, {true, 3, 0xA5}},
     7},
    {"TIA from the I/O page",
     TIA,
     0x0004,
     0x0002,
     2,
     {{false, 4, 0xFF}, {true, 2, 0xFF}, {false, 5, 0xFF}, {true, 3, 0xFF}},
     8},
    {"TAI alternates the source",
     TAI,
     0x0000,
     0x2100,
     3,
     {{false, 0, 0xFF}, {false, 1, 0xFF}, {false, 0, 0xFF}},
     7},
};

class BlockSequences : public Blocks, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(BlockSequences, CallTheSlotsInOrder) {
    const SequenceCase& c = GetParam();
    Transfer(c.opcode, c.source, c.dest, c.length);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(IoCalls, c.calls);
    EXPECT_EQ(elapsed, 17 + c.perByte * c.length + 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockSequences, ::testing::ValuesIn(SequenceCases), CaseNames());

TEST_F(Blocks, TaiRepeatsTheSourcePair) {
    Transfer(TAI, 0x2000, 0x2100, 5);
    Run(1023);
    const uint8_t expected[] = {0xA0, 0xA1, 0xA0, 0xA1, 0xA0, 0x00};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(WorkRam[256 + i], expected[i]) << i;
}

TEST_F(Blocks, OverlappingTransfersSeeEachByteAsMoved) {
    Transfer(TII, 0x2000, 0x2001, 7); // upwards onto itself: the first byte fills them all
    Run(1023);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(WorkRam[i], 0xA0) << i;
    Transfer(TDD, 0x2007, 0x2006, 7); // downwards onto itself: the last byte fills them all
    Run(1023);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(WorkRam[i], 0xA7) << i;
}

TEST_F(Blocks, MemoryTaiSuspendsOnlyAfterAPair) {
    Transfer(TAI, 0x2000, 0x2100, 10);
    EXPECT_EQ(Run(34), 0); // out of budget after the third byte: the fourth completes the pair
    EXPECT_EQ(elapsed, 17 + 4 * 6);
    const uint8_t expected[] = {0xA0, 0xA1, 0xA0, 0xA1, 0x00};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(WorkRam[256 + i], expected[i]) << i;
}

TEST_F(Blocks, IntoRomMovesNothingButCostsTheSame) {
    Transfer(TII, 0x2000, 0x4000, 10);
    Run(1023);
    EXPECT_EQ(elapsed, 17 + 60 + 2);
    EXPECT_EQ(image[CpuBankStride], 1);
}

TEST_F(Blocks, LengthZeroMoves65536BytesOverManySlices) {
    Transfer(TII, 0x2000, 0x2000, 0);
    int64_t total = 0;
    int slices = 0;
    int32_t result = 0;
    while (result == 0 && slices < 2000) {
        int32_t before = CycleCounter;
        result = Run(453);
        EXPECT_EQ(elapsed, int32_t(uint32_t(CycleCounter) - uint32_t(before)));
        if (result == 0) {
            EXPECT_LE(elapsed, 453 + 17);
        }
        total += elapsed;
        ++slices;
    }
    EXPECT_EQ(result, -1);
    // 17 + 6 a byte, and a cycle more for each of the 2048 reads and 2048 writes of a video port.
    EXPECT_EQ(total, 17 + 6 * 65536 + 2 * 2048 + 2);
    EXPECT_GT(slices, 800);
    // Page 0 is the I/O page: 8192 reads and 8192 writes went to its handlers.
    EXPECT_EQ(IoCalls.size(), 2u * 8192);
}

TEST_F(Blocks, SuspendsWhenTheBudgetRunsOutAndResumes) {
    Transfer(TII, 0x2000, 0x2800, 1000);
    for (int i = 0; i < 1000; ++i)
        WorkRam[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(Run(100), 0);
    EXPECT_EQ(elapsed, 17 + 14 * 6);
    EXPECT_EQ(CpuRunState(), 3u);
    EXPECT_EQ(WorkRam[0x800 + 13], uint8_t(13 * 7 + 1));
    EXPECT_EQ(WorkRam[0x800 + 14], 0);
    EXPECT_EQ(Registers().pc, 0xE001); // at the first operand byte
    int64_t total = elapsed;
    for (int32_t result = 0; result == 0;) {
        result = Run(453);
        total += elapsed;
    }
    EXPECT_EQ(total, 17 + 6000 + 2);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(WorkRam[0x800 + i], uint8_t(i * 7 + 1)) << i;
}

TEST_F(Blocks, AlternatingTransfersSuspendOnlyAfterAPair) {
    Transfer(TIA, 0x2000, 0x0002, 10);
    EXPECT_EQ(Run(34), 0); // out of budget after the third byte: the fourth completes the pair
    EXPECT_EQ(IoCalls.size(), 4u);
    IoCalls.clear();
    EXPECT_EQ(Run(0), 0);
    std::vector<IoCall> resumed = {{true, 2, 0xA4}, {true, 3, 0xA5}};
    EXPECT_EQ(IoCalls, resumed);
    Transfer(TII, 0x2000, 0x2100, 10);
    EXPECT_EQ(Run(34), 0);
    EXPECT_EQ(elapsed, 17 + 3 * 6);
}

TEST_F(Blocks, StartingWithoutBudgetMovesNothing) {
    Transfer(TII, 0x2000, 0x2100, 4);
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(elapsed, 17);
    EXPECT_EQ(WorkRam[256], 0);
    EXPECT_EQ(Run(0), 0); // one byte, then the budget is gone again
    EXPECT_EQ(elapsed, 6);
    EXPECT_EQ(WorkRam[256], 0xA0);
    EXPECT_EQ(WorkRam[257], 0);
}

TEST_F(Blocks, ResumesAfterASaveAndLoad) {
    Transfer(TII, 0x2000, 0x2800, 1000);
    for (int i = 0; i < 1000; ++i)
        WorkRam[i] = uint8_t(i * 3 + 5);
    Run(100);
    std::vector<uint8_t> saved = SavedBlocks({&CpuPublicBlock, &CpuStateBlock});
    Boot(); // forget everything
    EXPECT_EQ(CpuRunState(), 0u);
    ASSERT_TRUE(LoadedBlocks({&CpuPublicBlock, &CpuStateBlock}, saved));
    EXPECT_EQ(CpuRunState(), 3u);
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(elapsed, 6); // the 15th byte, with no setup cost
    EXPECT_EQ(WorkRam[0x800 + 14], uint8_t(14 * 3 + 5));
    EXPECT_EQ(WorkRam[0x800 + 15], 0);
    while (Run(453) == 0) {
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(WorkRam[0x800 + i], uint8_t(i * 3 + 5)) << i;
}

TEST_F(Blocks, PendingInterruptWaitsForTheEndOfTheTransfer) {
    Transfer(TII, 0x2000, 0x2100, 200);
    Code(0xE100, {0x33});
    Vector(0xFFFA, 0xE100);
    SetP(0x00);
    Run(100);
    IrqStatus = 4; // raised between slices
    int slices = 0;
    int32_t result = 0;
    while (result == 0 && slices < 10) {
        result = Run(200);
        ++slices;
    }
    EXPECT_GT(slices, 1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Registers().pc, 0xE101); // stopped in the handler
    EXPECT_EQ(IrqStatus, 0);
    EXPECT_EQ(WorkRam[0x1FF], 0xE0); // pushed: the address right after the transfer
    EXPECT_EQ(WorkRam[0x1FE], 0x07);
    EXPECT_EQ(WorkRam[0x100 + 7], 0xA7);
}

} // namespace
} // namespace tessel::test
