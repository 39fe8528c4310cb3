// Source-level debug information: ld65's debug file (`ld65 --dbgfile`), whose records name the
// source files, their lines, the spans of output bytes each line made, the segments those spans
// lie in (with where each segment sits in the output file), the symbols and their scopes. A
// line's bytes are found in the ROM image through the segment's offset in the file (less the
// image's header), and in the logical space through the banks mapped at the moment, so that
// mirrored and switched banks show the right line.
// A debug file is outside input: it is bounded as the symbol files are (size, line length,
// name length, records of each kind), and a file that breaks a rule is refused whole with
// "FILE:LINE: what".
#pragma once
#include "debug/Symbols.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

struct TSourceLine {
    uint32_t file = 0; // index into TDebugInfo::Files()
    uint32_t line = 0; // 1-based, as the file numbers it
    bool operator==(const TSourceLine&) const = default;
};

// Where a source line's first byte runs: the logical address the program was assembled for, and
// the bank that must be mapped there (-1: any, for code that is not in the ROM image).
struct TSourceAddress {
    uint16_t address = 0;
    int bank = -1;
    bool operator==(const TSourceAddress&) const = default;
};

class TDebugInfo {
  public:
    // Replaces what is held with a debug file's contents; on failure nothing is held and `error`
    // says "FILE:LINE: what". `romFile` picks, among the output files the linker wrote, the ROM's
    // (by name); with one output file that is the ROM's whatever its name.
    bool Load(const std::string& fileName, const std::string& romFile, std::string& error);
    bool LoadText(std::string_view text, const std::string& fileName, const std::string& romFile,
                  std::string& error);
    void Clear();
    bool Empty() const { return files_.empty(); }

    // The line that made the byte at a logical address as the banks are mapped now.
    std::optional<TSourceLine> SourceLineAt(uint16_t address) const;
    // The same for a byte of the ROM image (offset from its first bank, behind the header).
    std::optional<TSourceLine> SourceLineAtImage(uint32_t offset) const;
    // Every place a line's bytes start, in the ROM image's banks (the lowest bank number that
    // shows each now); empty for a line that made no bytes.
    std::vector<TSourceAddress> AddressesOf(TSourceLine line) const;

    // The source files by index, as the file names them.
    const std::vector<std::string>& Files() const { return files_; }
    // The index of a source file named by its path or, failing that, by its last component; -1.
    int FindFile(std::string_view path) const;
    // The labels and constants, with their banks where they lie in the ROM image; local labels
    // of a named scope as "scope::name".
    const TSymbolTable& Symbols() const { return symbols_; }

  private:
    struct TRun {
        uint32_t first, last; // output file offsets, inclusive
        TSourceLine line;
    };
    struct TLineSpan {
        TSourceLine line;
        uint32_t offset, size; // output file offset of the first byte, bytes
        uint16_t address;      // the logical address it was assembled for
    };
    std::vector<std::string> files_;
    std::vector<TRun> runs_;       // the line of each byte of the ROM's output file, by offset
    std::vector<TLineSpan> spans_; // every line's spans in the ROM's output, by line
    TSymbolTable symbols_;

    friend class TDebugInfoReader;
};

// The debug file beside a ROM: its name with .dbg; empty when there is none.
std::string DebugInfoFileBeside(const std::string& romFile);

} // namespace tessel
