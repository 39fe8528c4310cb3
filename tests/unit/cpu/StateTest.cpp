// The processor's save-state block: layout, relocation of its storage references, rejection of
// blocks whose references or counters cannot be right.
#include "CpuFixture.h"
#include "cpu/CPU_State.h"
#include "support/StateBlocks.h"

#include <cstring>

namespace tessel::test {
namespace {

// Offsets in the processor's two blocks: public bytes (9), then the block.
constexpr size_t Block = 9;
constexpr size_t PageKindsAt = Block + 0, RunStateAt = Block + 10, PcLogicalAt = Block + 14,
                 PcPageAt = Block + 18, PcAt = Block + 22, AAt = Block + 26, MprAt = Block + 31,
                 WorkRamAt = Block + 8232, PageBasesAt = Block + 16425, RomBaseAt = Block + 16457,
                 RamBaseAt = Block + 16461, RemainingAt = Block + 16465, SourceAt = Block + 16469,
                 CountdownAt = Block + 16477;
constexpr size_t FileSize = 9 + 16481;

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}
void Add32(std::vector<uint8_t>& bytes, size_t at, uint32_t delta) {
    Put32(bytes, at, Get32(bytes, at) + delta);
}

class State : public CpuTest {
  protected:
    static std::vector<uint8_t> Save() { return SavedBlocks({&CpuPublicBlock, &CpuStateBlock}); }
    static bool Load(const std::vector<uint8_t>& bytes) {
        return LoadedBlocks({&CpuPublicBlock, &CpuStateBlock}, bytes);
    }
    // Moves every reference as if the block had been written with the ROM image and the RAM at
    // other places.
    static void Move(std::vector<uint8_t>& bytes, uint32_t dRom, uint32_t dRam) {
        Add32(bytes, RomBaseAt, dRom);
        Add32(bytes, RamBaseAt, dRam);
        for (int page = 0; page < 8; ++page) {
            uint8_t kind = bytes[PageKindsAt + page];
            if (kind == 1) Add32(bytes, PageBasesAt + 4 * page, dRom);
            if (kind == 0) Add32(bytes, PageBasesAt + 4 * page, dRam);
        }
        uint32_t pcPage = Get32(bytes, PcLogicalAt) >> 13;
        uint32_t delta = bytes[PageKindsAt + pcPage] == 1 ? dRom : dRam;
        Add32(bytes, PcPageAt, delta);
        Add32(bytes, PcAt, delta);
    }
};

TEST_F(State, BlockHasItsSizeTagAndFields) {
    Code(0xE000, {0xA9, 0x5A, 0x4C, 0x34, 0xE2});
    Boot();
    WorkRam[5] = 0x77;
    Run(0);
    Run(0);
    auto bytes = Save();
    ASSERT_EQ(bytes.size(), FileSize);
    EXPECT_EQ(bytes[AAt], 0x5A);
    EXPECT_EQ(bytes[MprAt + 1], 0xF8);
    EXPECT_EQ(bytes[WorkRamAt + 5], 0x77);
    EXPECT_EQ(Get32(bytes, PcLogicalAt), 0xE000u);
    EXPECT_EQ(Get32(bytes, PcAt) - Get32(bytes, PcPageAt), 0x234u);
    EXPECT_EQ(Get32(bytes, CountdownAt), 0x9FFFu - 0x234);
    // The I/O page at page 0 is stored as a reference of 0 minus its page.
    EXPECT_EQ(bytes[PageKindsAt], 2);
    EXPECT_EQ(Get32(bytes, PageBasesAt), 0u);
    EXPECT_EQ(Get32(bytes, PageBasesAt + 4), Get32(bytes, RamBaseAt) - 8192);
    EXPECT_EQ(Get32(bytes, PageBasesAt + 28), Get32(bytes, RomBaseAt) - 7 * 8192);
    EXPECT_EQ(Get32(bytes, PageBasesAt + 8), Get32(bytes, RomBaseAt) + 8200 - 2 * 8192);
}

TEST_F(State, ReferencesAreRelocatedOnLoad) {
    // Runs in ROM and with a RAM page elsewhere; a block written at other addresses loads the same.
    Code(0xE000, {0xA9, 0xF7, 0x53, 0x08, 0x4C, 0x00, 0xE0}); // LDA #$F7 ; TAM #$08 ; JMP $E000
    Boot();
    Run(100);
    auto saved = Save();
    auto moved = saved;
    Move(moved, 0x12345000, 0xFFF00010);
    Boot();
    ASSERT_TRUE(Load(moved));
    EXPECT_EQ(Save(), saved);
    ExtraRam[0x10] = 0x66;
    EXPECT_EQ(CpuPeek(0x6010), 0x66);
    EXPECT_EQ(Run(100), 0);
}

TEST_F(State, ProgramCounterInRamIsRelocatedByTheRamDifference) {
    Code(0xE000, {0x4C, 0x00, 0x22});
    Boot();
    WorkRam[0x200] = 0xE8; // INX
    WorkRam[0x201] = 0x80; // BRA -3
    WorkRam[0x202] = 0xFD;
    Run(50);
    auto saved = Save();
    auto moved = saved;
    Move(moved, 0x100, 0x7000);
    Boot();
    ASSERT_TRUE(Load(moved));
    EXPECT_EQ(Save(), saved);
    uint8_t x = Registers().x;
    Run(0);
    EXPECT_EQ(Registers().x, uint8_t(x + 1));
}

struct BadBlock {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
};
void PrintTo(const BadBlock& c, std::ostream* out) {
    *out << c.name;
}

const BadBlock BadBlocks[] = {
    {"cut short", [](auto& b) { b.resize(b.size() - 1); }},
    {"run state 6", [](auto& b) { Put32(b, RunStateAt, 6); }},
    {"transfer of 0 bytes", [](auto& b) { Put32(b, RunStateAt, 3), Put32(b, RemainingAt, 0); }},
    {"transfer of 65537 bytes", [](auto& b) { Put32(b, RunStateAt, 3), Put32(b, RemainingAt, 65537); }},
    {"transfer source beyond 16 bits",
     [](auto& b) { Put32(b, RunStateAt, 1), Put32(b, RemainingAt, 5), Put32(b, SourceAt, 0x10000); }},
    {"unmapped page kind", [](auto& b) { b[PageKindsAt + 3] = 3; }},
    {"page kind 200", [](auto& b) { b[PageKindsAt + 3] = 200; }},
    {"ROM page between banks", [](auto& b) { Add32(b, PageBasesAt + 12, 1); }},
    {"ROM page past the image", [](auto& b) { Add32(b, PageBasesAt + 12, 8 * 8200); }},
    {"RAM page off its bank", [](auto& b) { Add32(b, PageBasesAt + 4, 8192); }},
    {"I/O page with storage", [](auto& b) { Add32(b, PageBasesAt, 1); }},
    {"RAM kind on a ROM reference", [](auto& b) { b[PageKindsAt + 3] = 0; }},
    {"program counter page unknown", [](auto& b) { Add32(b, PcPageAt, 4), Add32(b, PcAt, 4); }},
    {"program counter page start not on a page", [](auto& b) { Put32(b, PcLogicalAt, 0xE001); }},
    {"program counter page start beyond 16 bits", [](auto& b) { Put32(b, PcLogicalAt, 0x10000); }},
    {"program counter far from its page", [](auto& b) { Add32(b, PcAt, 0x100000); }},
    {"program counter far before its page", [](auto& b) { Add32(b, PcAt, uint32_t(-9000)); }},
};

class BadBlocksTest : public State, public ::testing::WithParamInterface<BadBlock> {};

TEST_P(BadBlocksTest, AreRejectedAndChangeNothing) {
    Code(0xE000, {0xA9, 0x5A, 0x4C, 0x00, 0xE0});
    Boot();
    Run(20);
    auto good = Save();
    auto bad = good;
    GetParam().spoil(bad);
    Code(0xE000, {0xA2, 0x11, 0x4C, 0x00, 0xE0});
    Boot();
    Run(20);
    auto before = Save();
    EXPECT_FALSE(Load(bad));
    EXPECT_EQ(Save(), before);
    EXPECT_TRUE(Load(good));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBlocksTest, ::testing::ValuesIn(BadBlocks), CaseNames());

TEST_F(State, ProgramCounterJustPastItsPageIsAccepted) {
    // A branch left the page at the end of the last run: the next run resolves it again.
    Code(0xE000, {0x4C, 0xFC, 0x3F});
    Boot();
    WorkRam[0x1FFC] = 0x80; // BRA +$10 out of page 1
    WorkRam[0x1FFD] = 0x10;
    Run(0);
    Run(0);
    EXPECT_EQ(Registers().pc, 0x400E);
    auto saved = Save();
    Boot();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Registers().pc, 0x400E);
    Run(0);
    EXPECT_EQ(Registers().pc, 0x4010); // page 2 shows bank 1, whose bytes are ORA ($01,X)
}

// The speed: a state without the timing block continues at the high speed; with it, at the
// speed it was saved at; a speed byte that is neither is refused.
TEST_F(State, TheSpeedComesBackWithTheTimingBlock) {
    Boot();
    CpuSetSlow(true);
    auto saved = SavedBlocks({&CpuPublicBlock, &CpuStateBlock, &CpuTimingBlock});
    ASSERT_EQ(saved.size(), FileSize + 1);
    std::vector<uint8_t> withoutTiming(saved.begin(), saved.end() - 1);
    ASSERT_TRUE(Load(withoutTiming));
    EXPECT_FALSE(CpuIsSlow());
    ASSERT_TRUE(LoadedBlocks({&CpuPublicBlock, &CpuStateBlock, &CpuTimingBlock}, saved));
    EXPECT_TRUE(CpuIsSlow());
    for (uint8_t bad : {1, 3, 4, 0xFF}) {
        saved.back() = bad;
        CpuSetSlow(false);
        EXPECT_FALSE(LoadedBlocks({&CpuPublicBlock, &CpuStateBlock, &CpuTimingBlock}, saved)) << int(bad);
        EXPECT_FALSE(CpuIsSlow());
    }
}

} // namespace
} // namespace tessel::test
