// ld65's debug file as the build writes it for a test program: source lines found from logical
// addresses through the banks mapped now, the addresses of a source line, the symbols, and the
// refusal of damaged files.
#include "debug/DebugInfo.h"
#include "cpu/CPU.h"
#include "cpu/CPU_Core.h"
#include "support/Machine.h"
#include "support/SourceLines.h"

#include <gtest/gtest.h>

#include <string>

namespace tessel::test {
namespace {

class DebugInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine_.Load("debug_steps"));
        ASSERT_TRUE(LoadProgramDebugInfo(info_, "debug_steps"));
        file_ = info_.FindFile("debug_steps.s");
        ASSERT_GE(file_, 0);
    }
    uint16_t At(const char* label) const {
        const TSymbol* symbol = info_.Symbols().Find(label);
        EXPECT_NE(symbol, nullptr) << label;
        return symbol ? symbol->address : 0;
    }
    TSourceLine Line(const std::string& text) const {
        return {static_cast<uint32_t>(file_), LineHolding(info_.Files()[static_cast<size_t>(file_)], text)};
    }

    TestMachine machine_;
    TDebugInfo info_;
    int file_ = -1;
};

TEST_F(DebugInfoTest, EveryByteOfAnInstructionNamesItsLineAndTheLineItsAddress) {
    // main_loop: lda #$12 (2 bytes), jsr outer (3 bytes).
    const uint16_t jsr = static_cast<uint16_t>(At("main_loop") + 2);
    for (uint16_t byte = jsr; byte < jsr + 3; ++byte)
        EXPECT_EQ(info_.SourceLineAt(byte), Line("jsr outer")) << byte;
    EXPECT_EQ(info_.SourceLineAt(At("main_loop")), Line("lda #$12"));
    std::vector<TSourceAddress> expected{{jsr, 0x00}};
    EXPECT_EQ(info_.AddressesOf(Line("jsr outer")), expected);
    // A label's own line and a comment made no bytes.
    EXPECT_TRUE(info_.AddressesOf(Line("main_loop:")).empty());
    EXPECT_TRUE(info_.AddressesOf({static_cast<uint32_t>(file_), 1}).empty());
}

TEST_F(DebugInfoTest, AMacroCallIsTheLineOfEveryByteItMade) {
    // start_up, from pce.inc, is the program's first line at reset.
    for (uint16_t byte = At("reset"); byte < At("reset") + 8; ++byte)
        EXPECT_EQ(info_.SourceLineAt(byte), Line("start_up")) << byte;
}

TEST_F(DebugInfoTest, TheLineFollowsTheBankMappedWhereTheAddressIs) {
    const uint16_t jsr = static_cast<uint16_t>(At("main_loop") + 2);
    const auto moved = static_cast<uint16_t>((jsr & 0x1FFF) | 0x8000);
    // An 8-KB card: every ROM bank number shows its one bank, so the same bytes seen at $8000
    // are the same line; work RAM and the hardware page made none.
    const struct {
        uint8_t bank;
        std::optional<TSourceLine> line;
    } cases[] = {
        {0x00, Line("jsr outer")}, {0x80, Line("jsr outer")}, {0xF8, std::nullopt}, {0xFF, std::nullopt}};
    for (const auto& c : cases) {
        ASSERT_TRUE(CpuSetPage(4, c.bank) || c.bank >= 0xF8);
        EXPECT_EQ(info_.SourceLineAt(moved), c.line) << int(c.bank);
    }
}

TEST_F(DebugInfoTest, SymbolsNameTheirAddressAndZeroPageLabelsTheirLogicalPlace) {
    EXPECT_EQ(At("after_call"), At("main_loop") + 5);
    EXPECT_EQ(info_.Symbols().Find("after_call")->bank, 0x00);
    EXPECT_EQ(At("counter"), 0x2000); // .zeropage's first byte
    EXPECT_EQ(At("IRQ_MASK"), 0x1402);
    EXPECT_EQ(info_.Symbols().Find("IRQ_MASK")->bank, SymbolAnyBank);
}

TEST(DebugInfo, ADamagedFileIsRefusedWholeWithItsLine) {
    const std::string head = "version\tmajor=2,minor=0\n"
                             "info\tfile=1,line=1,seg=1,span=1,scope=1,sym=1\n";
    const std::string good = head +
                             "file\tid=0,name=\"a.s\",size=1,mtime=0x0,mod=0\n"
                             "seg\tid=0,name=\"CODE\",start=0x00E000,size=0x0002,addrsize=absolute,"
                             "type=ro,oname=\"a.pce\",ooffs=0\n"
                             "span\tid=0,seg=0,start=0,size=2\n"
                             "line\tid=0,file=0,line=3,span=0\n"
                             "sym\tid=0,name=\"start\",addrsize=absolute,scope=0,def=0,val=0xE000,seg=0,"
                             "type=lab\n"
                             "scope\tid=0,name=\"\",mod=0,size=2\n";
    TDebugInfo info;
    std::string error;
    ASSERT_TRUE(info.LoadText(good, "a.dbg", "a.pce", error)) << error;
    EXPECT_EQ(info.SourceLineAtImage(1), (TSourceLine{0, 3}));
    ASSERT_NE(info.Symbols().Find("start"), nullptr);

    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "a.dbg:1: not an ld65 debug file (no version record)"},
        {"al 00E000 .start\n", "a.dbg:1: not an ld65 debug file (no version record first)"},
        {"version\tmajor=3,minor=0\n", "a.dbg:1: version 3, not 2"},
        {head + "file\tid=1,name=\"b.s\"\n", "a.dbg:3: id 1 past the info record's count"},
        {head + "file\tid=0,name=\"b.s\"\nfile\tid=0,name=\"c.s\"\n", "a.dbg:4: id 0 given twice"},
        {head + "line\tid=0,file=0,line=3\n", "a.dbg:3: no file 0"},
        {head + "file\tid=0,name=\"b.s\"\nline\tid=0,file=0,line=3,span=0\n", "a.dbg:4: no span 0"},
        {head + "span\tid=0,seg=0,start=0,size=2\n", "a.dbg:3: no segment 0"},
        {head + "file\tid=0,name=\"b.s\n", "a.dbg:3: not a list of key=value fields"},
        {head + "file\tid=0,,name=\"b.s\"\n", "a.dbg:3: not a list of key=value fields"},
        {head + "span\tid=0,seg=x,start=0,size=2\n", "a.dbg:3: seg is not a number"},
        {head + "line\tid=0,file=0,line=3,span=1+\n", "a.dbg:3: span is not a list of ids"},
        {head + "sym\tid=0,name=\"" + std::string(256, 'n') + "\"\n", "a.dbg:3: name is too long"},
        {"version\tmajor=2\ninfo\tsym=200001\n", "a.dbg:2: more sym records than 5"},
        {"version\tmajor=2\nfile\tid=0,name=\"a\"\n", "a.dbg:2: a record before the info record"},
        {head + "info\tfile=9\n", "a.dbg:3: a second info record"},
        {head + "scope\tid=0,name=\"s\",parent=0\nsym\tid=0,name=\"x\",val=1,scope=0\n",
         "a.dbg:4: scopes nested deeper than 64"},
    };
    for (const auto& c : cases) {
        TDebugInfo damaged;
        ASSERT_TRUE(damaged.LoadText(good, "a.dbg", "a.pce", error));
        EXPECT_FALSE(damaged.LoadText(c.text, "a.dbg", "a.pce", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(damaged.Empty());
        EXPECT_EQ(damaged.Symbols().Size(), 0u);
        EXPECT_EQ(damaged.SourceLineAtImage(1), std::nullopt);
    }
}

} // namespace
} // namespace tessel::test
