// Debug files from outside: any bytes given to the debug file reader are refused with a message
// naming the file and holding nothing, or give lines and symbols that can be looked up again.
#include "debug/DebugInfo.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    TDebugInfo info;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!info.LoadText(text, "fuzz.dbg", "fuzz.pce", error)) {
        if (error.rfind("fuzz.dbg:", 0) != 0 || !info.Empty() || info.Symbols().Size() != 0) std::abort();
        return 0;
    }
    for (uint32_t offset = 0; offset < 0x4000; offset += 7)
        if (auto line = info.SourceLineAtImage(offset); line && line->file >= info.Files().size())
            std::abort();
    for (uint32_t file = 0; file < info.Files().size() && file < 4; ++file)
        for (uint32_t line = 0; line < 64; ++line)
            info.AddressesOf({file, line});
    for (const TSymbol& symbol : info.Symbols().All())
        if (symbol.name.empty() || symbol.name.size() > SymbolNameMaxBytes ||
            !info.Symbols().Find(symbol.name))
            std::abort();
    return 0;
}
