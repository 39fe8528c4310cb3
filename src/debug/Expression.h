// The debugger's expressions, for breakpoint conditions and for evaluating from the editor:
// numbers ($E000, 0xE000, 57, %1010), the registers (a, x, y, s, p, pc) and the paging registers
// (mpr0-mpr7), labels, [ADDR] the byte at a logical address as mapped now and [ADDR].w the
// little-endian word there, the arithmetic, bitwise, shift, comparison and logical operators of
// C with C's precedence, and parentheses. Comparisons and logical operators give 1 or 0.
// Memory is read from storage as the banks are mapped (the hardware page reads $FF), never
// through a device, so evaluating changes nothing. A text is outside input: bounded in length
// and depth, and any text compiles or is refused with a message; evaluating never fails.
#pragma once
#include "cpu/CPU.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TSymbolTable;

constexpr size_t ExpressionMaxBytes = 1024;

class TExpression {
  public:
    // Labels are looked up once, here; false with `error` saying what is wrong and where.
    bool Compile(std::string_view text, const TSymbolTable* symbols, std::string& error);
    bool Empty() const { return program_.empty(); }
    // Its value with these registers and the memory as mapped now. Allocates nothing.
    int64_t Evaluate(const TCpuRegisters& registers) const;

    enum class Op : uint8_t;
    struct TStep {
        Op op;
        int64_t value; // a constant, a register's number
    };

  private:
    std::vector<TStep> program_; // postfix
};

// Compiles and evaluates in one go.
bool EvaluateExpression(std::string_view text, const TSymbolTable* symbols, const TCpuRegisters& registers,
                        int64_t& value, std::string& error);

} // namespace tessel
