// The debugger's disassembly as rows over the whole logical space ($0000-$FFFF as mapped now):
// each label on a line of its own, then the instructions with their bytes and, when debug
// information is loaded, the source line each came from and its text. Bytes cannot be decoded
// for certain, so decoding goes on from the start of the space and starts afresh at the program
// counter, at every label and at every source line's first byte; a byte an instruction would run
// over such a start is shown as a byte of its own. Rows are drawn as they are shown.
#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tessel {

class TSymbolTable;
class TDebugInfo;
class TCodeDataLog;

class TDisassemblyModel final : public QAbstractListModel {
  public:
    // Decodes the space again for the paging, program counter and breakpoints of now (paused).
    // Source files the debug information names by a relative path are looked for in `sourceDir`.
    // What the code/data log knows decides too: an instruction's first byte starts one, a byte
    // read as data and never run is shown as a byte.
    void Rebuild(uint16_t pc, const TSymbolTable* symbols, const TDebugInfo* debugInfo,
                 const QString& sourceDir, const TCodeDataLog& log);
    void Clear();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The address of a row (-1 for a label row), and the instruction row of an address (-1).
    int AddressOf(int row) const;
    int RowOf(uint16_t address) const;
    QString Text(int row) const;
    // The breakpoints changed: the marks are drawn again.
    void MarksChanged();

  private:
    struct TRow {
        uint16_t address;
        uint8_t form; // RowLabel, RowInstruction, RowByte
    };
    QString SourceText(uint16_t address) const;
    const QStringList& FileLines(uint32_t file) const;

    std::vector<TRow> rows_;
    std::vector<int> rowOf_; // per address: its instruction row, or -1
    uint16_t pc_ = 0;
    const TSymbolTable* symbols_ = nullptr;
    const TDebugInfo* debugInfo_ = nullptr;
    QString sourceDir_;
    mutable QHash<uint32_t, QStringList> files_; // source files read so far
};

} // namespace tessel
