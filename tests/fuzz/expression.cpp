// Expressions from outside (breakpoint conditions, the editor's evaluate): any text compiles or
// is refused with a message, and a compiled one evaluates without reading past any array.
#include "debug/Expression.h"
#include "debug/Symbols.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    static TSymbolTable symbols = [] {
        TSymbolTable table;
        std::string error;
        table.LoadText("al 002300 .result\nal 00E000 .reset\nal 000010 .zp\n", "fuzz.lbl", error);
        return table;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TExpression expression;
    std::string error;
    if (!expression.Compile(text, &symbols, error)) {
        if (error.empty() || !expression.Empty()) std::abort();
        return 0;
    }
    expression.Evaluate({0xE000, 1, 2, 3, 0xFF, 0});
    return 0;
}
