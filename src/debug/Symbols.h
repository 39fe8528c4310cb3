// Symbols: the label files that the assemblers for this console write, so that the disassembly,
// the breakpoints and the trace can show names. Two formats are read:
// - ld65's label file (-Ln): "al 00E000 .reset", one label a line, no bank;
// - the .sym file of the assembler of the C toolchains: a "Bank Addr Label" header, then
//   "  00<TAB>e000<TAB>reset" rows; the bank is the one mapped where the label lives ("-" for none).
// A symbol file is outside input: it is bounded in size, line length, name length and count, and
// a file that breaks a rule is refused whole with a message naming the file and the line.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

constexpr int SymbolAnyBank = -1;
constexpr size_t SymbolFileMaxBytes = 8u << 20;
constexpr size_t SymbolLineMaxBytes = 1024;
constexpr size_t SymbolNameMaxBytes = 255;
constexpr size_t SymbolMaxCount = 200000;

struct TSymbol {
    uint16_t address;
    int16_t bank; // SymbolAnyBank, or the bank (0-255) that must be mapped at the address
    std::string name;
};

class TSymbolTable {
  public:
    // Replaces the table with the labels of a file; on failure the table is empty and `error`
    // says "FILE:LINE: what".
    bool Load(const std::string& fileName, std::string& error);
    bool LoadText(std::string_view text, const std::string& fileName, std::string& error);
    // Replaces the table with these symbols (a debug file's), in the table's order.
    void Assign(std::vector<TSymbol> symbols);
    void Clear() { symbols_.clear(); }

    // The name at an address while `bank` is mapped in its page: a label of that bank first,
    // then one without a bank; nullptr when there is none.
    const std::string* NameAt(uint16_t address, int bank) const;
    // The first symbol of that name (exact, case-sensitive), or nullptr.
    const TSymbol* Find(std::string_view name) const;
    const std::vector<TSymbol>& All() const { return symbols_; }
    size_t Size() const { return symbols_.size(); }

  private:
    std::vector<TSymbol> symbols_; // sorted by address, then bank; file order among equals
};

// The symbol files looked for beside a ROM: the ROM's name with .sym, then with .lbl. Returns
// the first that exists, or an empty string.
std::string SymbolFileBeside(const std::string& romFile);
// The first regular file beside a ROM with the ROM's name and one of the extensions (".dbg"),
// or an empty string.
std::string FileBeside(const std::string& romFile, std::initializer_list<const char*> extensions);

// A hexadecimal number of 1 to maxDigits digits, either case, nothing else.
bool ParseHex(std::string_view text, size_t maxDigits, uint32_t& value);

} // namespace tessel
