// The cheat file's parser over any text, and every code it takes: each is RAM, reads back as the
// same code, and writing it at a frame's start stays inside the RAM banks.
#include "emulation/Cheats.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const std::vector<TCheatEntry> entries = CheatFileParse(text, "fuzz.cht", problems);
    for (const std::string& problem : problems)
        if (problem.rfind("fuzz.cht:", 0) != 0) std::abort(); // a bad line is named by its number
    for (const TCheatEntry& entry : entries) {
        const uint32_t bank = entry.cheat.address >> 13;
        if (bank < 0xF7 || bank > 0xFB || entry.cheat.compare > 0xFF) std::abort();
        std::string error;
        const std::optional<TCheat> again = CheatParse(CheatCode(entry.cheat), error);
        if (!again || CheatCode(*again) != CheatCode(entry.cheat)) std::abort();
        if (entry.name.find('\n') != std::string::npos) std::abort();
    }
    // The file written from them reads back as the same entries.
    std::vector<std::string> none;
    if (CheatFileText(CheatFileParse(CheatFileText(entries), "again", none)) != CheatFileText(entries))
        std::abort();
    PceSetCheats(CheatsEnabled(entries));
    CheatsApply();
    PceSetCheats({});
    return 0;
}
