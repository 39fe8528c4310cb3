#include "debug/Symbols.h"

#include "emulation/BinaryFile.h"
#include "platform/System.h"

#include <algorithm>

namespace tessel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > SymbolNameMaxBytes) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 127; });
}

// The names the linker makes for its own areas (__CODE_LOAD__ and so on) are not labels.
bool LinkerMade(std::string_view name) {
    return name.size() > 4 && name.substr(0, 2) == "__" && name.substr(name.size() - 2) == "__";
}

enum class Format { Unknown, Ld65, Sym };

Format Detect(std::string_view line) {
    auto tokens = Tokens(line);
    if (tokens.size() == 3 && tokens[0] == "Bank" && tokens[1] == "Addr" && tokens[2] == "Label")
        return Format::Sym;
    if (!tokens.empty() && tokens[0] == "al") return Format::Ld65;
    return Format::Unknown;
}

// "al 00E000 .name"; false when malformed. Values past the logical space (sizes the linker
// lists) and the linker's own names are skipped: `keep` is false for them.
bool ParseLd65(std::string_view line, TSymbol& symbol, bool& keep) {
    auto tokens = Tokens(line);
    uint32_t value = 0;
    if (tokens.size() != 3 || tokens[0] != "al" || !ParseHex(tokens[1], 6, value)) return false;
    std::string_view name = tokens[2];
    if (name.size() < 2 || name[0] != '.' || !ValidName(name.substr(1))) return false;
    name.remove_prefix(1);
    keep = value <= 0xFFFF && !LinkerMade(name);
    symbol = {static_cast<uint16_t>(value), SymbolAnyBank, std::string(name)};
    return true;
}

// "  00<TAB>e000<TAB>name": bank as two hex digits, "-" for none, or "overlay:bank".
bool ParseSym(std::string_view line, TSymbol& symbol) {
    auto tokens = Tokens(line);
    if (tokens.size() != 3 || !ValidName(tokens[2])) return false;
    std::string_view bankText = tokens[0];
    int bank = SymbolAnyBank;
    if (bankText != "-") {
        size_t colon = bankText.find(':');
        uint32_t overlay = 0;
        if (colon != std::string_view::npos) {
            if (!ParseHex(bankText.substr(0, colon), 1, overlay)) return false;
            bankText.remove_prefix(colon + 1);
        }
        uint32_t value = 0;
        if (!ParseHex(bankText, 2, value)) return false;
        bank = static_cast<int>(value);
    }
    uint32_t address = 0;
    if (!ParseHex(tokens[1], 4, address)) return false;
    symbol = {static_cast<uint16_t>(address), static_cast<int16_t>(bank), std::string(tokens[2])};
    return true;
}

bool IsDashes(std::string_view line) {
    auto tokens = Tokens(line);
    return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [](std::string_view t) {
        return t.find_first_not_of('-') == std::string_view::npos;
    });
}

bool BeforeInTable(const TSymbol& a, const TSymbol& b) {
    return a.address != b.address ? a.address < b.address : a.bank < b.bank;
}

bool Fail(std::string& error, const std::string& fileName, size_t line, const char* what) {
    error = fileName + ":" + std::to_string(line) + ": " + what;
    return false;
}

} // namespace

bool ParseHex(std::string_view text, size_t maxDigits, uint32_t& value) {
    if (text.empty() || text.size() > maxDigits) return false;
    value = 0;
    for (char c : text) {
        int digit = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

bool TSymbolTable::LoadText(std::string_view text, const std::string& fileName, std::string& error) {
    symbols_.clear();
    std::vector<TSymbol> read;
    Format format = Format::Unknown;
    size_t lineNumber = 0, offset = 0;
    while (offset < text.size()) {
        ++lineNumber;
        if (offset >= SymbolFileMaxBytes)
            return Fail(error, fileName, lineNumber, "the file is larger than 8 MiB");
        size_t end = text.find('\n', offset);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(offset, end - offset);
        offset = end + 1;
        if (line.size() > SymbolLineMaxBytes)
            return Fail(error, fileName, lineNumber, "line longer than 1024 characters");
        if (Tokens(line).empty()) continue;
        if (format == Format::Unknown) {
            format = Detect(line);
            if (format == Format::Unknown)
                return Fail(error, fileName, lineNumber, "neither an ld65 label file nor a .sym file");
            if (format == Format::Sym) continue; // the header
        }
        TSymbol symbol;
        bool keep = true;
        if (format == Format::Sym) {
            if (IsDashes(line)) continue;
            if (!ParseSym(line, symbol))
                return Fail(error, fileName, lineNumber, "not a \"bank address name\" row");
        } else if (!ParseLd65(line, symbol, keep)) {
            return Fail(error, fileName, lineNumber, "not an \"al address .name\" line");
        }
        if (!keep) continue;
        if (read.size() >= SymbolMaxCount)
            return Fail(error, fileName, lineNumber, "more than 200000 symbols");
        read.push_back(std::move(symbol));
    }
    Assign(std::move(read));
    error.clear();
    return true;
}

bool TSymbolTable::Load(const std::string& fileName, std::string& error) {
    symbols_.clear();
    std::string text;
    return ReadFileUpTo(fileName, SymbolFileMaxBytes, text, error) && LoadText(text, fileName, error);
}

void TSymbolTable::Assign(std::vector<TSymbol> symbols) {
    std::stable_sort(symbols.begin(), symbols.end(), BeforeInTable);
    symbols_ = std::move(symbols);
}

const std::string* TSymbolTable::NameAt(uint16_t address, int bank) const {
    auto it = std::lower_bound(symbols_.begin(), symbols_.end(), address,
                               [](const TSymbol& s, uint16_t a) { return s.address < a; });
    const std::string* unbanked = nullptr;
    for (; it != symbols_.end() && it->address == address; ++it) {
        if (it->bank == bank && bank != SymbolAnyBank) return &it->name;
        if (it->bank == SymbolAnyBank && !unbanked) unbanked = &it->name;
    }
    return unbanked;
}

const TSymbol* TSymbolTable::Find(std::string_view name) const {
    auto it =
        std::find_if(symbols_.begin(), symbols_.end(), [&](const TSymbol& s) { return s.name == name; });
    return it == symbols_.end() ? nullptr : &*it;
}

std::string FileBeside(const std::string& romFile, std::initializer_list<const char*> extensions) {
    size_t slash = romFile.find_last_of("/\\");
    size_t dot = romFile.find_last_of('.');
    std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? romFile.substr(0, dot)
                           : romFile;
    for (const char* extension : extensions) {
        std::string candidate = stem + extension;
        if (FilePathKind(candidate) == PathKind::Regular) return candidate;
    }
    return {};
}

std::string SymbolFileBeside(const std::string& romFile) {
    return FileBeside(romFile, {".sym", ".lbl"});
}

} // namespace tessel
