// Cheats: bytes of RAM written again at the start of every frame, by physical address, as the
// codes players trade them (`1F0020:34`: work RAM byte $0020 holds $34; `1F0020:34:03`: only
// while it holds $03); and the per-game cheat file that keeps them, one a line:
//     on 1F0020:34 Nine lives
//     off 1F0102:00:01 Stop the clock
//     # a comment line
// Cheats live beside the machine, never in its state: a state saved with cheats on holds what
// they wrote, nothing of the cheats themselves.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

struct TCheat {
    uint32_t address; // physical, in the RAM banks $F7-$FB
    uint8_t value;    // written
    int16_t compare;  // -1: always; otherwise only while the byte holds this
    bool operator==(const TCheat&) const = default;
};

// `ADDR:VAL[:CMP]` in hexadecimal. Only RAM may be patched: an address in ROM, the hardware
// page or the unmapped banks, one of more than 21 bits, or a value above $FF is refused with
// the reason in `error`.
std::optional<TCheat> CheatParse(std::string_view code, std::string& error);
// The code CheatParse reads back: six address digits, two for each byte.
std::string CheatCode(const TCheat& cheat);

// The cheats written at the start of every frame, on the running thread; any earlier set is
// forgotten. A cheat outside RAM (not from CheatParse) is left out. May be called while the
// machine runs: it is paused for the change.
void PceSetCheats(std::vector<TCheat> cheats);
// The cheats in effect.
std::vector<TCheat> PceCheats();

// The run loop's side: whether any cheat is set, and writing them (at a frame's start).
bool CheatsActive();
void CheatsApply();

// A line of a cheat file.
struct TCheatEntry {
    TCheat cheat;
    bool enabled = true;
    std::string name;
};
// A cheat file holds at most this many bytes, lines of at most this many and names of at most
// this many (a longer name is cut when written).
constexpr size_t CheatFileMaxBytes = 1 << 20;
constexpr size_t CheatLineMaxBytes = 400;
constexpr size_t CheatNameMaxBytes = 300;

// The cheat file's lines; a bad one is skipped and reported in `problems` as "FILE:LINE: why".
std::vector<TCheatEntry> CheatFileParse(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& problems);
// Reads it through the file class. A file that is not there is an empty list; one that cannot
// be read, or is larger than a cheat file may be, gives false with the reason in `error`.
bool CheatFileRead(const std::string& fileName, std::vector<TCheatEntry>& entries,
                   std::vector<std::string>& problems, std::string& error);
// The file's text for `entries`: names are kept to one line and to CheatNameMaxBytes.
std::string CheatFileText(const std::vector<TCheatEntry>& entries);
// Written whole through a temporary beside it; false with the reason in `error`.
bool CheatFileWrite(const std::string& fileName, const std::vector<TCheatEntry>& entries, std::string& error);
// The enabled entries' cheats, as PceSetCheats takes them.
std::vector<TCheat> CheatsEnabled(const std::vector<TCheatEntry>& entries);

// An input script names the cheats it was recorded with in its comment lines: `# cheat CODE`.
constexpr std::string_view CheatScriptWord = "cheat";

} // namespace tessel
