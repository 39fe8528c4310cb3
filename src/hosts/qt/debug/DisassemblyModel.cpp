#include "hosts/qt/debug/DisassemblyModel.h"

#include "cpu/CPU_Disasm.h"
#include "debug/CodeDataLog.h"
#include "debug/DebugInfo.h"
#include "debug/Debugger.h"
#include "debug/Symbols.h"
#include "debug/Trace.h"
#include "emulation/BinaryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

namespace tessel {

namespace {

enum : uint8_t { RowLabel, RowInstruction, RowByte };
constexpr int Space = 0x10000;
constexpr size_t SourceFileMaxBytes = 8u << 20;
constexpr int SourceColumn = 52; // where the source line starts: past the longest instruction

bool HasExecuteBreakpoint(uint16_t address) {
    for (const TBreakpoint& b : DebugBreakpoints())
        if (b.kind == BreakKind::Execute && b.first == address && b.enabled) return true;
    return false;
}

} // namespace

void TDisassemblyModel::Rebuild(uint16_t pc, const TSymbolTable* symbols, const TDebugInfo* debugInfo,
                                const QString& sourceDir, const TCodeDataLog& log) {
    beginResetModel();
    files_.clear(); // read again: they may have been edited since
    sourceDir_ = sourceDir;
    pc_ = pc;
    symbols_ = symbols;
    debugInfo_ = debugInfo && !debugInfo->Empty() ? debugInfo : nullptr;
    // Where decoding must start afresh.
    std::vector<bool> starts(Space, false);
    std::optional<TSourceLine> previous;
    for (int a = 0; a < Space; ++a) {
        auto address = static_cast<uint16_t>(a);
        bool lineStart = false;
        if (debugInfo_) {
            std::optional<TSourceLine> line = debugInfo_->SourceLineAt(address);
            lineStart = line && line != previous;
            previous = line;
        }
        starts[static_cast<size_t>(a)] = address == pc || lineStart || LabelAt(symbols, address) ||
                                         (log.AtLogical(address) & TCodeDataLog::Entry);
    }
    rows_.clear();
    rowOf_.assign(Space, -1);
    for (int at = 0; at < Space;) {
        auto address = static_cast<uint16_t>(at);
        if (LabelAt(symbols, address)) rows_.push_back({address, RowLabel});
        uint8_t logged = log.AtLogical(address);
        bool data = (logged & TCodeDataLog::Data) && !(logged & TCodeDataLog::Code);
        int length = data ? 1 : OpcodeTable[CpuReadStorage(address)].length;
        int cut = 0;
        for (int k = 1; k < length && at + k < Space && !cut; ++k)
            if (starts[static_cast<size_t>(at + k)]) cut = k;
        rowOf_[static_cast<size_t>(at)] = static_cast<int>(rows_.size());
        rows_.push_back({address, cut || data ? RowByte : RowInstruction});
        at += cut ? 1 : length;
    }
    endResetModel();
}

void TDisassemblyModel::Clear() {
    beginResetModel();
    rows_.clear();
    rowOf_.clear();
    endResetModel();
}

void TDisassemblyModel::MarksChanged() {
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

int TDisassemblyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TDisassemblyModel::AddressOf(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return -1;
    const TRow& r = rows_[static_cast<size_t>(row)];
    return r.form == RowLabel ? -1 : r.address;
}

int TDisassemblyModel::RowOf(uint16_t address) const {
    return rowOf_.empty() ? -1 : rowOf_[address];
}

const QStringList& TDisassemblyModel::FileLines(uint32_t file) const {
    auto found = files_.find(file);
    if (found != files_.end()) return *found;
    QStringList lines;
    std::string text, error;
    QString name = QString::fromStdString(debugInfo_->Files()[file]);
    if (QFileInfo(name).isRelative()) name = sourceDir_ + "/" + name;
    if (ReadFileUpTo(QFile::encodeName(name).toStdString(), SourceFileMaxBytes, text, error) &&
        text.size() <= SourceFileMaxBytes)
        lines = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split('\n');
    return *files_.insert(file, lines);
}

QString TDisassemblyModel::SourceText(uint16_t address) const {
    if (!debugInfo_) return {};
    std::optional<TSourceLine> line = debugInfo_->SourceLineAt(address);
    if (!line || line->file >= debugInfo_->Files().size()) return {};
    QString name = QFileInfo(QString::fromStdString(debugInfo_->Files()[line->file])).fileName();
    const QStringList& lines = FileLines(line->file);
    QString text = line->line >= 1 && line->line <= static_cast<uint32_t>(lines.size())
                       ? lines[static_cast<qsizetype>(line->line - 1)].trimmed()
                       : QString();
    return QString("%1:%2  %3").arg(name).arg(line->line).arg(text);
}

QString TDisassemblyModel::Text(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return {};
    const TRow& r = rows_[static_cast<size_t>(row)];
    if (r.form == RowLabel) return QString("        %1:").arg(LabelAt(symbols_, r.address));
    const TSymbolTable* symbols = symbols_;
    TDisassembly line = CpuDisassemble(r.address, [symbols](uint16_t a) { return LabelAt(symbols, a); });
    int length = r.form == RowByte ? 1 : line.length;
    QString bytes;
    for (int i = 0; i < length; ++i)
        bytes += QString::asprintf("%02X ", line.bytes[i]);
    QString code = r.form == RowByte ? QString::asprintf(".byte $%02X", line.bytes[0])
                                     : QString::fromStdString(line.text);
    QString text = QString::asprintf("%s%s %04X  %-21s %s", r.address == pc_ ? ">" : " ",
                                     HasExecuteBreakpoint(r.address) ? "*" : " ", r.address,
                                     qPrintable(bytes), qPrintable(code));
    QString source = SourceText(r.address);
    return source.isEmpty() ? text : QString("%1  %2").arg(text, -SourceColumn).arg(source);
}

QVariant TDisassemblyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Text(index.row());
    if (role == Qt::FontRole) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return {};
}

} // namespace tessel
