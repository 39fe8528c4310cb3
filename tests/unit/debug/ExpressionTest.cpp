// The debugger's expressions: every operator at its precedence, registers, labels and memory as
// mapped now, and the refusal of texts that are not expressions.
#include "debug/Expression.h"
#include "cpu/CPU.h"
#include "debug/Symbols.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

TEST(Expression, ValuesOperatorsAndPrecedence) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("debug_steps"));
    TSymbolTable symbols;
    std::string error;
    ASSERT_TRUE(symbols.LoadText("al 002300 .result\nal 00E000 .reset\n", "t.lbl", error)) << error;
    WorkRam[0x300] = 0x34;
    WorkRam[0x301] = 0x12;
    const TCpuRegisters registers{0xE012, 0x10, 0x20, 0x30, 0xFD, 0x03};
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"57", 57},
        {"$E000", 0xE000},
        {"0x1f", 0x1F},
        {"%1010", 10},
        {"a", 0x10},
        {"X + y", 0x50},
        {"s", 0xFD},
        {"p & 1", 1},
        {"PC", 0xE012},
        {"mpr7", 0x00}, // power-on maps bank 0 at $E000
        {"reset", 0xE000},
        {"[result]", 0x34},
        {"[result].w", 0x1234},
        {"[$2300 + 1]", 0x12},
        {"[reset]", 0x78}, // start_up's first byte: SEI
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"7 / 2", 3},
        {"7 % 4", 3},
        {"7 / 0", 0},
        {"-a", -0x10},
        {"!a", 0},
        {"~0", -1},
        {"1 << 4 | 1", 17},
        {"$F0 >> 4 & 3", 3},
        {"5 ^ 1", 4},
        {"a == $10", 1},
        {"a != $10", 0},
        {"a < x && x <= $20", 1},
        {"a > x || y >= $31", 0},
        {"a==16&&[result]==$34", 1},
        {"1 < 2 == 1", 1},
    };
    for (const auto& c : cases) {
        int64_t value = -999;
        EXPECT_TRUE(EvaluateExpression(c.text, &symbols, registers, value, error)) << c.text << ": " << error;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Expression, TextsThatAreNotExpressionsAreRefusedWithWhereAndWhy) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "empty at column 1"},
        {"1 +", "a value is missing at column 4"},
        {"(1", "\")\" is missing at column 3"},
        {"[1", "\"]\" is missing at column 3"},
        {"nowhere", "no register or label \"nowhere\" at column 1"},
        {"1 2", "unexpected text at column 3"},
        {"12ab", "not a number at column 1"},
        {"$100000000", "a number above $FFFFFFFF at column 1"},
        {"#1", "unexpected \"#\" at column 1"},
        {std::string(65, '(') + "1" + std::string(65, ')'), "nested deeper than 64 at column 65"},
        {std::string(1025, '1'), "longer than 1024 characters at column 1"},
    };
    for (const auto& c : cases) {
        TExpression expression;
        std::string error;
        EXPECT_FALSE(expression.Compile(c.text, nullptr, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(expression.Empty());
    }
}

} // namespace
} // namespace tessel::test
