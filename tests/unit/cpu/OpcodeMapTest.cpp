// The opcode map's grid in docs/opcode-map.md is the map as the table gives it.
#include "cpu/CPU_Opcodes.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace tessel::test {
namespace {

const char* ModeText(Mode mode) {
    constexpr const char* texts[] = {"",          "A",        "#imm",       "sig",    "zp",     "zp,X",
                                     "zp,Y",      "(zp)",     "(zp,X)",     "(zp),Y", "abs",    "abs,X",
                                     "abs,Y",     "(abs)",    "(abs,X)",    "rel",    "zp,rel", "#imm,zp",
                                     "#imm,zp,X", "#imm,abs", "#imm,abs,X", "block"};
    static_assert(std::size(texts) == static_cast<size_t>(Mode::Block) + 1);
    return texts[static_cast<int>(mode)];
}

std::string Grid() {
    std::string text =
        "# The processor's opcode map\n\n"
        "Printed from `TESSEL_OPCODE_MAP` in `src/cpu/CPU_Opcodes.h`; a unit test keeps it in step.\n"
        "Row: the opcode's high digit, column: its low digit. Each cell: mnemonic, addressing mode,\n"
        "base cycles at the high speed (a taken branch or bit branch costs 2 more, decimal arithmetic 1,\n"
        "a T-mode form 3, each access to a video port $0000-$07FF 1, each byte of a block transfer 6;\n"
        "at the slow speed every cycle is four of the clock's).\n"
        "`???`: undefined, a 2-cycle no-op (a stop when the processor is told to stop on one).\n\n|   |";
    char cell[64];
    for (int low = 0; low < 16; ++low) {
        std::snprintf(cell, sizeof cell, " x%X |", low);
        text += cell;
    }
    text += "\n|---|";
    for (int low = 0; low < 16; ++low)
        text += "---|";
    text += "\n";
    for (int high = 0; high < 16; ++high) {
        std::snprintf(cell, sizeof cell, "| %Xx |", high);
        text += cell;
        for (int low = 0; low < 16; ++low) {
            const TOpcode& entry = OpcodeTable[high * 16 + low];
            const char* mode = ModeText(entry.mode);
            std::snprintf(cell, sizeof cell, " %s%s%s %d |", entry.name, *mode ? " " : "", mode,
                          entry.cycles);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

TEST(OpcodeMap, TheGridInTheDocsIsTheTable) {
    std::ifstream in(SourcePath("docs/opcode-map.md"), std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string fresh = Grid();
    if (stored != fresh) {
        std::ofstream("opcode-map.md", std::ios::binary) << fresh;
        ADD_FAILURE() << "docs/opcode-map.md is not the table's grid; the fresh grid is in the test's "
                         "working directory as opcode-map.md";
    }
}

TEST(OpcodeMap, TModeFormsAreOraAndEorAndAdcInTheirNineModes) {
    int forms = 0;
    for (int opcode = 0; opcode < 128; ++opcode) {
        if (!TModeTable[opcode]) continue;
        ++forms;
        std::string name = OpcodeTable[opcode].name;
        EXPECT_TRUE(name == "ORA" || name == "AND" || name == "EOR" || name == "ADC") << opcode;
    }
    EXPECT_EQ(forms, 36);
}

} // namespace
} // namespace tessel::test
