#include "emulation/Cheats.h"

#include "cpu/CPU.h"
#include "emulation/BinaryFile.h"
#include "emulation/PCE.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>

namespace tessel {

namespace {
constexpr uint32_t ExtraRamBank = 0xF7, WorkRamBank = 0xF8, LastRamBank = 0xFB, IoBank = 0xFF;
constexpr uint32_t AddressBits = 21;
constexpr size_t MaxDigits = 8; // more is refused before it could overflow

struct Patch {
    uint8_t* byte;
    uint8_t value;
    int16_t compare;
};
std::vector<TCheat> Set;
std::vector<Patch> Patches;

// Messages are put together by appending (the compiler warns of a false overlap otherwise).
std::string Text(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The byte a physical address names in the RAM banks (the work RAM shows in four), or null.
uint8_t* RamByte(uint32_t address) {
    const uint32_t bank = address >> 13, offset = address & 0x1FFF;
    if (bank == ExtraRamBank) return &RamBanks.extra[offset];
    if (bank >= WorkRamBank && bank <= LastRamBank) return &RamBanks.work[offset];
    return nullptr;
}

bool ParseHex(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > MaxDigits) return false;
    value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value =
            value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    return true;
}

std::string WhereNot(uint32_t address) {
    const uint32_t bank = address >> 13;
    const char* where = bank < ExtraRamBank ? "in ROM"
                        : bank == IoBank    ? "in the hardware page"
                                            : "not mapped";
    return Text({"$", Hex(address, 6), " is ", where, ": only RAM ($1EE000-$1F7FFF) can be patched"});
}

bool ParseByte(std::string_view text, const char* what, uint32_t& value, std::string& error) {
    if (!ParseHex(text, value)) {
        error = Text({"the ", what, " '", text, "' is not hexadecimal"});
        return false;
    }
    if (value <= 0xFF) return true;
    error = Text({"the ", what, " $", text, " is more than $FF"});
    return false;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The first word of `text`, taken off it.
std::string_view NextWord(std::string_view& text) {
    text = Trimmed(text);
    size_t end = 0;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// One line of a cheat file: nothing for a blank or comment line, false when it is bad.
bool ParseEntry(std::string_view line, std::optional<TCheatEntry>& entry, std::string& error) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') return true;
    if (line.size() > CheatLineMaxBytes) {
        error = Text({"longer than ", std::to_string(CheatLineMaxBytes), " characters"});
        return false;
    }
    const std::string_view state = NextWord(line);
    if (state != "on" && state != "off") {
        error = Text({"'", state, "' is neither on nor off"});
        return false;
    }
    const std::string_view code = NextWord(line);
    std::optional<TCheat> cheat = CheatParse(code, error);
    if (!cheat) return false;
    const std::string_view name = Trimmed(line);
    if (name.size() > CheatNameMaxBytes) {
        error = Text({"the name is longer than ", std::to_string(CheatNameMaxBytes), " characters"});
        return false;
    }
    entry = TCheatEntry{*cheat, state == "on", std::string(name)};
    return true;
}

// Names stay on their line (control characters become spaces) and within their length, cut
// before a character that takes more than one byte rather than inside it.
std::string OneLine(const std::string& name) {
    std::string line = name;
    for (char& c : line)
        if (std::iscntrl(static_cast<unsigned char>(c))) c = ' ';
    if (line.size() > CheatNameMaxBytes) {
        size_t end = CheatNameMaxBytes;
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        line.resize(end);
    }
    return std::string(Trimmed(line));
}
} // namespace

std::optional<TCheat> CheatParse(std::string_view code, std::string& error) {
    code = Trimmed(code);
    const size_t first = code.find(':');
    const size_t second = first == std::string_view::npos ? first : code.find(':', first + 1);
    if (first == std::string_view::npos ||
        (second != std::string_view::npos && code.find(':', second + 1) != std::string_view::npos)) {
        error = Text({"'", code, "' is not ADDRESS:VALUE or ADDRESS:VALUE:COMPARE"});
        return std::nullopt;
    }
    const bool compared = second != std::string_view::npos;
    const std::string_view parts[3] = {code.substr(0, first),
                                       code.substr(first + 1, compared ? second - first - 1 : code.npos),
                                       compared ? code.substr(second + 1) : std::string_view{}};
    uint32_t address = 0, value = 0, compare = 0;
    if (!ParseHex(parts[0], address)) {
        error = Text({"the address '", parts[0], "' is not hexadecimal (at most 6 digits)"});
        return std::nullopt;
    }
    if (address >> AddressBits) {
        error = Text({"the address $", parts[0], " is more than 21 bits"});
        return std::nullopt;
    }
    if (!RamByte(address)) {
        error = WhereNot(address);
        return std::nullopt;
    }
    if (!ParseByte(parts[1], "value", value, error)) return std::nullopt;
    if (compared && !ParseByte(parts[2], "compare value", compare, error)) return std::nullopt;
    return TCheat{address, static_cast<uint8_t>(value),
                  compared ? static_cast<int16_t>(compare) : int16_t{-1}};
}

std::string CheatCode(const TCheat& cheat) {
    const std::string compare = cheat.compare >= 0 ? Hex(static_cast<uint32_t>(cheat.compare), 2) : "";
    return Text({Hex(cheat.address, 6), ":", Hex(cheat.value, 2), compare.empty() ? "" : ":", compare});
}

void PceSetCheats(std::vector<TCheat> cheats) {
    std::vector<TCheat> kept;
    std::vector<Patch> patches;
    for (const TCheat& cheat : cheats) {
        uint8_t* byte = (cheat.address >> AddressBits) ? nullptr : RamByte(cheat.address);
        if (!byte || cheat.compare > 0xFF) continue;
        kept.push_back(cheat);
        patches.push_back({byte, cheat.value, cheat.compare < 0 ? int16_t{-1} : cheat.compare});
    }
    PceChangeParked([&] {
        if (kept != Set) PceChangedFromOutside();
        Set = std::move(kept);
        Patches = std::move(patches);
    });
}

std::vector<TCheat> PceCheats() {
    return Set;
}

bool CheatsActive() {
    return !Patches.empty();
}

void CheatsApply() {
    for (const Patch& patch : Patches)
        if (patch.compare < 0 || *patch.byte == patch.compare) *patch.byte = patch.value;
}

std::vector<TCheatEntry> CheatFileParse(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& problems) {
    std::vector<TCheatEntry> entries;
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::optional<TCheatEntry> entry;
        std::string error;
        if (!ParseEntry(line, entry, error))
            problems.push_back(Text({fileName, ":", std::to_string(number), ": ", error}));
        else if (entry)
            entries.push_back(std::move(*entry));
    }
    return entries;
}

bool CheatFileRead(const std::string& fileName, std::vector<TCheatEntry>& entries,
                   std::vector<std::string>& problems, std::string& error) {
    entries.clear();
    if (FilePathKind(fileName) == PathKind::Absent) return true;
    std::string text;
    try {
        TBinaryFile file;
        file.OpenRead(fileName);
        const uint64_t size = file.Size();
        if (size > CheatFileMaxBytes) {
            error = Text({fileName, " is ", std::to_string(size), " bytes long; a cheat file is at most ",
                          std::to_string(CheatFileMaxBytes)});
            return false;
        }
        text.resize(static_cast<size_t>(size));
        text.resize(static_cast<size_t>(file.Read(text.data(), static_cast<int32_t>(size))));
    } catch (const EBinaryFile& failure) {
        error = failure.Describe();
        return false;
    }
    entries = CheatFileParse(text, fileName, problems);
    return true;
}

std::string CheatFileText(const std::vector<TCheatEntry>& entries) {
    std::string text = "# Cheats: on or off, ADDRESS:VALUE[:COMPARE] in hexadecimal, then the name.\n";
    for (const TCheatEntry& entry : entries) {
        std::string name = OneLine(entry.name);
        text += Text(
            {entry.enabled ? "on " : "off ", CheatCode(entry.cheat), name.empty() ? "" : " ", name, "\n"});
    }
    return text;
}

bool CheatFileWrite(const std::string& fileName, const std::vector<TCheatEntry>& entries,
                    std::string& error) {
    const std::string text = CheatFileText(entries);
    std::string reason;
    if (WriteFileReplacing(fileName, text.data(), static_cast<int32_t>(text.size()), reason)) return true;
    error = Text({fileName, ": ", reason});
    return false;
}

std::vector<TCheat> CheatsEnabled(const std::vector<TCheatEntry>& entries) {
    std::vector<TCheat> cheats;
    for (const TCheatEntry& entry : entries)
        if (entry.enabled) cheats.push_back(entry.cheat);
    return cheats;
}

} // namespace tessel
