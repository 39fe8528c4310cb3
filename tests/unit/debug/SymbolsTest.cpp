// Symbol files: ld65's label file as the build writes it for our own programs, the .sym file of
// the C toolchains' assembler, and the refusal of files that break the rules.
#include "debug/Symbols.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace tessel::test {
namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const std::string* Name(const TSymbolTable& table, uint16_t address, int bank = SymbolAnyBank) {
    return table.NameAt(address, bank);
}

TEST(Symbols, Ld65LabelFileOfATestProgramNamesItsCodeAndZeroPage) {
    // halt.s: reset at $E000, loop after sei/csh/ldx #$FF/txs (1 + 1 + 2 + 1 bytes), counter in
    // the zero page.
    TSymbolTable table;
    std::string error;
    ASSERT_TRUE(table.Load(std::string(TESSEL_ROM_DIR) + "/halt.lbl", error)) << error;
    ASSERT_NE(Name(table, 0xE000), nullptr);
    EXPECT_EQ(*Name(table, 0xE000), "reset");
    ASSERT_NE(Name(table, 0xE005), nullptr);
    EXPECT_EQ(*Name(table, 0xE005), "loop");
    ASSERT_NE(Name(table, 0x0000), nullptr);
    EXPECT_EQ(*Name(table, 0x0000), "counter"); // not the linker's __ZP_START__ at 0
    EXPECT_EQ(Name(table, 0xE001), nullptr);
    ASSERT_NE(table.Find("irq"), nullptr);
    EXPECT_EQ(table.Find("__BSS_SIZE__"), nullptr);
    // A label without a bank answers whatever bank is mapped.
    ASSERT_NE(Name(table, 0xE000, 0x05), nullptr);
    EXPECT_EQ(*Name(table, 0xE000, 0x05), "reset");
}

TEST(Symbols, SymFileRowsCarryTheirBank) {
    const std::string text = "Bank\tAddr\tLabel\r\n"
                             "----\t----\t-----\r\n"
                             "  00\te000\tmain\t\t\t\r\n"
                             "  00\te010\t\t.loop\t\t\r\n" // a local label: one tab more
                             "  03\ta000\tlevel_two\t\r\n"
                             "  04\ta000\tlevel_three\t\r\n"
                             "   -\t0402\tvce_data\t\r\n"
                             "1:45\t8000\toverlaid\r\n"
                             "\r\n";
    TSymbolTable table;
    std::string error;
    ASSERT_TRUE(table.LoadText(text, "game.sym", error)) << error;
    EXPECT_EQ(table.Size(), 6u);
    EXPECT_EQ(*Name(table, 0xE000, 0x00), "main");
    EXPECT_EQ(*Name(table, 0xE010, 0x00), ".loop");
    // The same logical address names what the mapped bank holds there.
    EXPECT_EQ(*Name(table, 0xA000, 0x03), "level_two");
    EXPECT_EQ(*Name(table, 0xA000, 0x04), "level_three");
    EXPECT_EQ(Name(table, 0xA000, 0x05), nullptr);
    EXPECT_EQ(Name(table, 0xE000, 0x01), nullptr);
    EXPECT_EQ(*Name(table, 0x0402, 0xFF), "vce_data"); // "-": any bank
    EXPECT_EQ(*Name(table, 0x8000, 0x45), "overlaid");
    ASSERT_NE(table.Find("level_three"), nullptr);
    EXPECT_EQ(table.Find("level_three")->bank, 4);
}

TEST(Symbols, RefusedFilesNameTheLineAndDropWhatWasRead) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"hello\n", "f:1: neither an ld65 label file nor a .sym file"},
        {"al 00E000 .ok\nal 00E0G0 .bad\n", "f:2: not an \"al address .name\" line"},
        {"al 00E000 .ok\nal 00E001 nodot\n", "f:2: not an \"al address .name\" line"},
        {"al 00E000 .ok\n\nal 1000000 .toowide\n", "f:3: not an \"al address .name\" line"},
        {"al 00E000 .ok\nal 00E001 .two words\n", "f:2: not an \"al address .name\" line"},
        {"al 00E000 .a\x01z\n", "f:1: not an \"al address .name\" line"},
        {"Bank Addr Label\n  00 e000 main\n  100 e000 far\n", "f:3: not a \"bank address name\" row"},
        {"Bank Addr Label\n  00 1e000 main\n", "f:2: not a \"bank address name\" row"},
        {"Bank Addr Label\n  00 e000\n", "f:2: not a \"bank address name\" row"},
        {"Bank Addr Label\nx:00 e000 main\n", "f:2: not a \"bank address name\" row"},
    };
    for (const Case& c : cases) {
        TSymbolTable table;
        std::string error;
        ASSERT_TRUE(table.LoadText("al 00C000 .before\n", "f", error));
        EXPECT_FALSE(table.LoadText(c.text, "f", error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(table.Size(), 0u) << c.text;
        EXPECT_EQ(Name(table, 0xC000), nullptr) << c.text;
    }
}

TEST(Symbols, OversizedFilesLinesNamesAndCountsAreRefused) {
    TSymbolTable table;
    std::string error;
    std::string longName(SymbolNameMaxBytes + 1, 'n');
    EXPECT_FALSE(table.LoadText("al 00E000 ." + longName + "\n", "f", error));
    EXPECT_EQ(error, "f:1: not an \"al address .name\" line");
    EXPECT_TRUE(table.LoadText("al 00E000 ." + longName.substr(1) + "\n", "f", error)) << error;

    EXPECT_FALSE(table.LoadText("al 00E000 .a\nal 00E000 .b" + std::string(SymbolLineMaxBytes, ' ') + "\n",
                                "f", error));
    EXPECT_EQ(error, "f:2: line longer than 1024 characters");

    std::string many;
    for (size_t i = 0; i <= SymbolMaxCount; ++i)
        many += "al 00E000 .x\n";
    EXPECT_FALSE(table.LoadText(many, "f", error));
    EXPECT_EQ(error, "f:" + std::to_string(SymbolMaxCount + 1) + ": more than 200000 symbols");

    // Blank lines past 8 MiB: the limit is on bytes, whatever they hold.
    TempDir dir;
    std::string big = "al 00E000 .x\n" + std::string(SymbolFileMaxBytes, '\n');
    WriteText(dir.Path("big.lbl"), big);
    EXPECT_FALSE(table.Load(dir.Path("big.lbl"), error));
    EXPECT_EQ(error, dir.Path("big.lbl") + ":" + std::to_string(SymbolFileMaxBytes - 11) +
                         ": the file is larger than 8 MiB");
    EXPECT_EQ(table.Size(), 0u);

    EXPECT_FALSE(table.Load(dir.Path("missing.sym"), error));
    EXPECT_EQ(error.rfind(dir.Path("missing.sym") + ": cannot be opened: ", 0), 0u) << error;
}

TEST(Symbols, APipeIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    std::string fifo = dir.Path("game.sym");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TSymbolTable table;
    std::string error;
    EXPECT_FALSE(table.Load(fifo, error));
    EXPECT_EQ(error, fifo + ": cannot be opened: not a regular file");
    WriteText(dir.Path("game.pce"), "");
    EXPECT_EQ(SymbolFileBeside(dir.Path("game.pce")), ""); // nor taken up beside the ROM
}

TEST(Symbols, TheFileBesideTheRomIsFoundByItsName) {
    TempDir dir;
    WriteText(dir.Path("game.pce"), "");
    EXPECT_EQ(SymbolFileBeside(dir.Path("game.pce")), "");
    WriteText(dir.Path("game.lbl"), "al 00E000 .start\n");
    EXPECT_EQ(SymbolFileBeside(dir.Path("game.pce")), dir.Path("game.lbl"));
    WriteText(dir.Path("game.sym"), "Bank Addr Label\n");
    EXPECT_EQ(SymbolFileBeside(dir.Path("game.pce")), dir.Path("game.sym"));
    EXPECT_EQ(SymbolFileBeside(dir.Path("other.pce")), "");
}

} // namespace
} // namespace tessel::test
