#include "debug/DebugInfo.h"

#include "cpu/CPU.h"
#include "emulation/BinaryFile.h"
#include "emulation/PCE.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tessel {

namespace {

constexpr uint32_t BankBytes = 8192;
// No output byte past the largest card (and its longest header) can be a ROM byte.
constexpr uint32_t OutputMaxBytes = (RomBanksMax + 1) * BankBytes;
// Records of one kind; the symbols have the symbol files' own limit.
constexpr size_t RecordsMax = 1000000;
constexpr int ScopeDepthMax = 64;
constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

struct TField {
    std::string_view key, value;
    bool quoted = false;
};

bool ParseNumber(std::string_view text, uint32_t& value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2), 8, value);
    if (text.empty() || text.size() > 10) return false;
    uint64_t wide = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        wide = wide * 10 + static_cast<uint64_t>(c - '0');
    }
    if (wide > std::numeric_limits<uint32_t>::max()) return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

// "key=value,key="quoted",key=1+2+3": false when the line breaks that form.
bool SplitFields(std::string_view text, std::vector<TField>& fields) {
    fields.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t equals = text.find('=', i);
        if (equals == std::string_view::npos || equals == i) return false;
        TField field{text.substr(i, equals - i), {}};
        if (!std::all_of(field.key.begin(), field.key.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return false;
        i = equals + 1;
        if (i < text.size() && text[i] == '"') {
            size_t close = i + 1;
            while (close < text.size() && text[close] != '"')
                close += text[close] == '\\' ? 2 : 1;
            if (close >= text.size()) return false;
            field.value = text.substr(i + 1, close - i - 1);
            field.quoted = true;
            i = close + 1;
        } else {
            size_t comma = std::min(text.find(',', i), text.size());
            field.value = text.substr(i, comma - i);
            i = comma;
        }
        fields.push_back(field);
        if (i < text.size()) {
            if (text[i] != ',') return false;
            if (++i == text.size()) return false; // a trailing comma
        }
    }
    return true;
}

std::string Unescaped(std::string_view quoted) {
    std::string text;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
        text += quoted[i];
    }
    return text;
}

std::string_view BaseName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The lowest bank number that shows an image bank now, or -1.
int LowestBankShowing(uint32_t imageBank) {
    for (int bank = 0; bank < 256; ++bank)
        if (CpuImageBank(static_cast<uint8_t>(bank)) == static_cast<int>(imageBank)) return bank;
    return -1;
}

} // namespace

// Reads the records into tables indexed by id (sized by the file's own "info" counts), checks
// every reference, then builds what the lookups use.
class TDebugInfoReader {
  public:
    TDebugInfoReader(std::string_view text, const std::string& fileName, const std::string& romFile)
        : text_(text), fileName_(fileName), romFile_(romFile) {}

    bool Read(TDebugInfo& into, std::string& error) {
        if (!ReadRecords() || !CheckReferences() || !BuildSymbols(into)) {
            error = error_;
            return false;
        }
        BuildLines(into);
        into.files_.reserve(files_.size());
        for (const TFile& file : files_)
            into.files_.push_back(file.name);
        error.clear();
        return true;
    }

  private:
    struct TRecord {
        size_t line = 0; // of the debug file, 0 for an id no record had
    };
    struct TFile : TRecord {
        std::string name;
    };
    struct TLine : TRecord {
        uint32_t file = 0, number = 0, type = 0;
        std::vector<uint32_t> spans;
    };
    struct TSegment : TRecord {
        uint32_t start = 0, size = 0, outputOffset = 0;
        std::string output;
        bool zeroPage = false;
    };
    struct TSpan : TRecord {
        uint32_t segment = 0, start = 0, size = 0;
    };
    struct TScope : TRecord {
        std::string name;
        uint32_t parent = None;
    };
    struct TSym : TRecord {
        std::string name;
        uint32_t value = 0, segment = None, scope = None, parent = None;
        bool hasValue = false, import = false;
    };

    bool Fail(size_t line, const std::string& what) {
        error_ = fileName_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    const TField* Find(std::string_view key) const {
        for (const TField& field : fields_)
            if (field.key == key) return &field;
        return nullptr;
    }

    // A number field; `required` false leaves `value` as it was when the field is absent.
    bool Number(std::string_view key, uint32_t& value, bool required = true) {
        const TField* field = Find(key);
        if (!field) return !required || Fail(line_, "no " + std::string(key));
        if (field->quoted || !ParseNumber(field->value, value))
            return Fail(line_, std::string(key) + " is not a number");
        return true;
    }

    bool Name(std::string_view key, std::string& value, size_t maxBytes) {
        const TField* field = Find(key);
        if (!field || !field->quoted) return Fail(line_, "no quoted " + std::string(key));
        value = Unescaped(field->value);
        if (value.size() > maxBytes) return Fail(line_, std::string(key) + " is too long");
        return true;
    }

    // The record of an id in a table the info record sized.
    template <class T> bool Slot(std::vector<T>& table, T*& record) {
        uint32_t id = 0;
        if (!Number("id", id)) return false;
        if (id >= table.size())
            return Fail(line_, "id " + std::to_string(id) + " past the info record's count");
        record = &table[id];
        if (record->line) return Fail(line_, "id " + std::to_string(id) + " given twice");
        record->line = line_;
        return true;
    }

    bool Info() {
        // Every record takes more than eight bytes, so no count can pass the file's size / 8.
        const size_t most = std::min(RecordsMax, text_.size() / 8 + 1);
        auto count = [&](std::string_view key, auto& table, size_t limit) {
            uint32_t n = 0;
            if (!Number(key, n, false)) return false;
            if (n > limit)
                return Fail(line_, "more " + std::string(key) + " records than " + std::to_string(limit));
            table.resize(n);
            return true;
        };
        if (haveInfo_) return Fail(line_, "a second info record");
        haveInfo_ = true;
        return count("file", files_, most) && count("line", lines_, most) && count("seg", segments_, most) &&
               count("span", spans_, most) && count("scope", scopes_, most) &&
               count("sym", syms_, std::min(SymbolMaxCount, most));
    }

    bool File() {
        TFile* file = nullptr;
        return Slot(files_, file) && Name("name", file->name, SymbolLineMaxBytes);
    }

    bool Line() {
        TLine* line = nullptr;
        if (!Slot(lines_, line) || !Number("file", line->file) || !Number("line", line->number) ||
            !Number("type", line->type, false))
            return false;
        return List("span", line->spans);
    }

    bool List(std::string_view key, std::vector<uint32_t>& ids) {
        const TField* field = Find(key);
        if (!field) return true;
        std::string_view rest = field->value;
        while (true) {
            size_t plus = std::min(rest.find('+'), rest.size());
            uint32_t id = 0;
            if (!ParseNumber(rest.substr(0, plus), id))
                return Fail(line_, std::string(key) + " is not a list of ids");
            ids.push_back(id);
            if (plus == rest.size()) return true;
            rest.remove_prefix(plus + 1);
        }
    }

    bool Segment() {
        TSegment* segment = nullptr;
        if (!Slot(segments_, segment) || !Number("start", segment->start) || !Number("size", segment->size))
            return false;
        const TField* size = Find("addrsize");
        segment->zeroPage = size && size->value == "zeropage";
        if (!Find("oname")) return true;
        return Name("oname", segment->output, SymbolLineMaxBytes) && Number("ooffs", segment->outputOffset);
    }

    bool Span() {
        TSpan* span = nullptr;
        return Slot(spans_, span) && Number("seg", span->segment) && Number("start", span->start) &&
               Number("size", span->size);
    }

    bool Scope() {
        TScope* scope = nullptr;
        return Slot(scopes_, scope) && Name("name", scope->name, SymbolNameMaxBytes) &&
               Number("parent", scope->parent, false);
    }

    bool Sym() {
        TSym* sym = nullptr;
        if (!Slot(syms_, sym) || !Name("name", sym->name, SymbolNameMaxBytes)) return false;
        const TField* type = Find("type");
        sym->import = type && type->value == "imp";
        sym->hasValue = Find("val") != nullptr;
        return Number("val", sym->value, false) && Number("seg", sym->segment, false) &&
               Number("scope", sym->scope, false) && Number("parent", sym->parent, false);
    }

    bool Record(std::string_view keyword) {
        if (keyword == "version") {
            uint32_t major = 0;
            if (!Number("major", major)) return false;
            if (major != 2) return Fail(line_, "version " + std::to_string(major) + ", not 2");
            haveVersion_ = true;
            return true;
        }
        if (keyword == "info") return Info();
        if (!haveInfo_) return Fail(line_, "a record before the info record");
        if (keyword == "file") return File();
        if (keyword == "line") return Line();
        if (keyword == "seg") return Segment();
        if (keyword == "span") return Span();
        if (keyword == "scope") return Scope();
        if (keyword == "sym") return Sym();
        return true; // mod, lib, type, csym and records of later versions say nothing used here
    }

    bool ReadRecords() {
        size_t offset = 0;
        while (offset < text_.size()) {
            ++line_;
            if (offset >= SymbolFileMaxBytes) return Fail(line_, "the file is larger than 8 MiB");
            size_t end = std::min(text_.find('\n', offset), text_.size());
            std::string_view line = text_.substr(offset, end - offset);
            offset = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty()) continue;
            size_t gap = line.find_first_of("\t ");
            if (gap == std::string_view::npos || gap == 0)
                return Fail(line_, "not a \"kind key=value,...\" record");
            if (!haveVersion_ && line.substr(0, gap) != "version")
                return Fail(line_, "not an ld65 debug file (no version record first)");
            size_t fields = std::min(line.find_first_not_of("\t ", gap), line.size());
            if (!SplitFields(line.substr(fields), fields_))
                return Fail(line_, "not a list of key=value fields");
            if (!Record(line.substr(0, gap))) return false;
        }
        if (!haveVersion_) return Fail(line_ + 1, "not an ld65 debug file (no version record)");
        return true;
    }

    template <class T> bool Given(const std::vector<T>& table, uint32_t id) const {
        return id < table.size() && table[id].line != 0;
    }

    bool CheckReferences() {
        for (const TLine& line : lines_) {
            if (!line.line) continue;
            if (!Given(files_, line.file)) return Fail(line.line, "no file " + std::to_string(line.file));
            for (uint32_t span : line.spans)
                if (!Given(spans_, span)) return Fail(line.line, "no span " + std::to_string(span));
        }
        for (const TSpan& span : spans_)
            if (span.line && !Given(segments_, span.segment))
                return Fail(span.line, "no segment " + std::to_string(span.segment));
        for (const TScope& scope : scopes_)
            if (scope.line && scope.parent != None && !Given(scopes_, scope.parent))
                return Fail(scope.line, "no scope " + std::to_string(scope.parent));
        for (const TSym& sym : syms_) {
            if (!sym.line) continue;
            if (sym.segment != None && !Given(segments_, sym.segment))
                return Fail(sym.line, "no segment " + std::to_string(sym.segment));
            if (sym.scope != None && !Given(scopes_, sym.scope))
                return Fail(sym.line, "no scope " + std::to_string(sym.scope));
            if (sym.parent != None && !Given(syms_, sym.parent))
                return Fail(sym.line, "no symbol " + std::to_string(sym.parent));
        }
        return true;
    }

    // The output file that is the ROM: the one named as the ROM is, or the only one.
    std::string RomOutput() const {
        std::vector<std::string_view> outputs;
        for (const TSegment& segment : segments_)
            if (segment.line && !segment.output.empty() &&
                std::find(outputs.begin(), outputs.end(), segment.output) == outputs.end())
                outputs.push_back(segment.output);
        for (std::string_view output : outputs)
            if (BaseName(output) == BaseName(romFile_)) return std::string(output);
        return outputs.size() == 1 ? std::string(outputs[0]) : std::string();
    }

    bool InRom(const TSegment& segment) const { return !rom_.empty() && segment.output == rom_; }

    // A symbol's name within its scopes ("outer::inner::name"); false when too deep or too long.
    bool QualifiedName(const TSym& sym, std::string& name) {
        name = sym.name;
        if (sym.parent != None) name = syms_[sym.parent].name + name; // a cheap local: "label@x"
        uint32_t scope = sym.scope;
        for (int depth = 0; scope != None; ++depth) {
            if (depth > ScopeDepthMax) return Fail(sym.line, "scopes nested deeper than 64");
            const TScope& s = scopes_[scope];
            if (!s.name.empty()) name = s.name + "::" + name;
            scope = s.parent;
        }
        if (name.size() > SymbolNameMaxBytes)
            return Fail(sym.line, "a scoped name longer than 255 characters");
        return true;
    }

    bool BuildSymbols(TDebugInfo& into) {
        rom_ = RomOutput();
        std::vector<TSymbol> symbols;
        for (const TSym& sym : syms_) {
            if (!sym.line || sym.import || !sym.hasValue || sym.value > 0xFFFF) continue;
            std::string name;
            if (!QualifiedName(sym, name)) return false;
            if (name.size() > 4 && name.starts_with("__") && name.ends_with("__")) continue; // the linker's
            TSymbol symbol{static_cast<uint16_t>(sym.value), SymbolAnyBank, std::move(name)};
            if (sym.segment != None) {
                const TSegment& segment = segments_[sym.segment];
                if (segment.zeroPage && sym.value < 0x100)
                    symbol.address = static_cast<uint16_t>(0x2000 + sym.value);
                if (InRom(segment) && sym.value >= segment.start)
                    symbol.bank = static_cast<int16_t>(
                        ImageBankBank(uint64_t{segment.outputOffset} + (sym.value - segment.start)));
            }
            symbols.push_back(std::move(symbol));
        }
        into.symbols_.Assign(std::move(symbols));
        return true;
    }

    // The bank number showing the image bank of an output offset, or SymbolAnyBank.
    static int ImageBankBank(uint64_t outputOffset) {
        uint32_t header = PceRomHeaderBytes();
        if (outputOffset < header || outputOffset >= OutputMaxBytes) return SymbolAnyBank;
        return LowestBankShowing(static_cast<uint32_t>((outputOffset - header) / BankBytes));
    }

    struct TPaint {
        uint32_t offset, size;
        TSourceLine line;
        bool macro;
    };

    // Each output byte gets one line: a line of the program's own text before a macro's, and the
    // narrowest of those (an instruction before the macro call or .include around it).
    void BuildLines(TDebugInfo& into) {
        std::vector<TPaint> paints;
        for (const TLine& line : lines_) {
            if (!line.line) continue;
            for (uint32_t id : line.spans) {
                const TSpan& span = spans_[id];
                const TSegment& segment = segments_[span.segment];
                uint64_t offset = uint64_t{segment.outputOffset} + span.start;
                if (!InRom(segment) || span.size == 0 || offset + span.size > OutputMaxBytes) continue;
                TSourceLine source{line.file, line.number};
                paints.push_back({static_cast<uint32_t>(offset), span.size, source, line.type == 2});
                into.spans_.push_back({source, static_cast<uint32_t>(offset), span.size,
                                       static_cast<uint16_t>(segment.start + span.start)});
            }
        }
        // Best first; each byte goes to the first paint that covers it, found through the next
        // byte not yet given (so that wide spans over given bytes cost nothing).
        std::sort(paints.begin(), paints.end(), [](const TPaint& a, const TPaint& b) {
            return a.macro != b.macro ? b.macro : a.size < b.size;
        });
        uint32_t end = 0;
        for (const TPaint& paint : paints)
            end = std::max(end, paint.offset + paint.size);
        std::vector<int32_t> owner(end, -1);
        std::vector<uint32_t> next(end + 1);
        for (uint32_t i = 0; i <= end; ++i)
            next[i] = i;
        auto unowned = [&](uint32_t at) {
            uint32_t root = at;
            while (next[root] != root)
                root = next[root];
            while (next[at] != root)
                at = std::exchange(next[at], root);
            return root;
        };
        for (size_t i = 0; i < paints.size(); ++i)
            for (uint32_t at = unowned(paints[i].offset); at < paints[i].offset + paints[i].size;
                 at = unowned(at + 1)) {
                owner[at] = static_cast<int32_t>(i);
                next[at] = at + 1;
            }
        for (uint32_t at = 0; at < end;) {
            uint32_t from = at;
            while (at < end && owner[at] == owner[from])
                ++at;
            if (owner[from] >= 0)
                into.runs_.push_back({from, at - 1, paints[static_cast<size_t>(owner[from])].line});
        }
        std::stable_sort(into.spans_.begin(), into.spans_.end(), [](const auto& a, const auto& b) {
            return a.line.file != b.line.file ? a.line.file < b.line.file : a.line.line < b.line.line;
        });
    }

    std::string_view text_;
    const std::string& fileName_;
    const std::string& romFile_;
    std::string error_, rom_;
    size_t line_ = 0;
    bool haveVersion_ = false, haveInfo_ = false;
    std::vector<TField> fields_;
    std::vector<TFile> files_;
    std::vector<TLine> lines_;
    std::vector<TSegment> segments_;
    std::vector<TSpan> spans_;
    std::vector<TScope> scopes_;
    std::vector<TSym> syms_;
};

bool TDebugInfo::Load(const std::string& fileName, const std::string& romFile, std::string& error) {
    Clear();
    std::string text;
    return ReadFileUpTo(fileName, SymbolFileMaxBytes, text, error) &&
           LoadText(text, fileName, romFile, error);
}

bool TDebugInfo::LoadText(std::string_view text, const std::string& fileName, const std::string& romFile,
                          std::string& error) {
    Clear();
    TDebugInfoReader reader(text, fileName, romFile);
    if (reader.Read(*this, error)) return true;
    Clear();
    return false;
}

void TDebugInfo::Clear() {
    files_.clear();
    runs_.clear();
    spans_.clear();
    symbols_.Clear();
}

std::optional<TSourceLine> TDebugInfo::SourceLineAtImage(uint32_t offset) const {
    uint64_t at = uint64_t{offset} + PceRomHeaderBytes();
    auto it = std::upper_bound(runs_.begin(), runs_.end(), at,
                               [](uint64_t a, const TRun& run) { return a < run.first; });
    if (it == runs_.begin()) return std::nullopt;
    --it;
    if (at > it->last) return std::nullopt;
    return it->line;
}

std::optional<TSourceLine> TDebugInfo::SourceLineAt(uint16_t address) const {
    int image = CpuImageBank(CpuGetMpr(address >> 13));
    if (image < 0) return std::nullopt;
    return SourceLineAtImage(static_cast<uint32_t>(image) * BankBytes + (address & (BankBytes - 1)));
}

std::vector<TSourceAddress> TDebugInfo::AddressesOf(TSourceLine line) const {
    auto [first, last] = std::equal_range(
        spans_.begin(), spans_.end(), TLineSpan{line, 0, 0, 0}, [](const TLineSpan& a, const TLineSpan& b) {
            return a.line.file != b.line.file ? a.line.file < b.line.file : a.line.line < b.line.line;
        });
    std::vector<TSourceAddress> addresses;
    uint32_t header = PceRomHeaderBytes();
    for (auto it = first; it != last; ++it) {
        // A span that carries on where another of the line's ends starts nothing new.
        bool continues =
            std::any_of(first, last, [&](const TLineSpan& s) { return s.offset + s.size == it->offset; });
        if (continues || it->offset < header) continue;
        int bank = LowestBankShowing((it->offset - header) / BankBytes);
        TSourceAddress where{it->address, bank};
        if (bank >= 0 && std::find(addresses.begin(), addresses.end(), where) == addresses.end())
            addresses.push_back(where);
    }
    return addresses;
}

int TDebugInfo::FindFile(std::string_view path) const {
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i] == path) return static_cast<int>(i);
    for (size_t i = 0; i < files_.size(); ++i)
        if (BaseName(files_[i]) == BaseName(path)) return static_cast<int>(i);
    return -1;
}

std::string DebugInfoFileBeside(const std::string& romFile) {
    return FileBeside(romFile, {".dbg"});
}

} // namespace tessel
