#include "hosts/qt/debug/DebuggerWindow.h"

#include "cpu/CPU.h"
#include "cpu/CPU_Disasm.h"
#include "debug/Debugger.h"
#include "debug/Trace.h"
#include "emulation/PCE.h"
#include "hosts/qt/debug/BreakpointsDialog.h"
#include "hosts/qt/debug/DebugMenu.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessel {

namespace {

constexpr int LinesBefore = 8, LinesAfter = 24;

// Where to start disassembling so that about LinesBefore instructions come before pc. Bytes
// cannot be decoded backwards for certain, so among the starts up to 40 bytes back whose decoding
// lands exactly on pc, a label (a start the program itself names) is taken first, then the
// farthest start that meets no undefined opcode on the way, then pc itself.
uint16_t StartBefore(uint16_t pc, const TSymbolTable* symbols) {
    int labelled = -1, plain = -1;
    for (int back = 40; back > 0; --back) {
        uint16_t start = static_cast<uint16_t>(pc - back), at = start;
        int count = 0;
        bool defined = true;
        while (at != pc && static_cast<uint16_t>(pc - at) <= back) {
            const TOpcode& op = OpcodeTable[CpuReadStorage(at)];
            defined = defined && op.form != Form::Undefined;
            at = static_cast<uint16_t>(at + op.length);
            ++count;
        }
        if (at != pc || count > LinesBefore + 4) continue;
        if (labelled < 0 && LabelAt(symbols, start)) labelled = start;
        if (plain < 0 && defined && count <= LinesBefore) plain = start;
    }
    return static_cast<uint16_t>(labelled >= 0 ? labelled : plain >= 0 ? plain : pc);
}

bool HasExecuteBreakpoint(uint16_t address) {
    for (const TBreakpoint& b : DebugBreakpoints())
        if (b.kind == BreakKind::Execute && b.first == address && b.enabled) return true;
    return false;
}

} // namespace

TDebuggerWindow::TDebuggerWindow(TDebugMenu& menu) : QWidget(nullptr, Qt::Window), menu_(menu) {
    setWindowTitle("Debugger");
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    status_ = new QLabel(this);
    registers_ = new QLabel(this);
    registers_->setFont(fixed);
    registers_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    registers_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    disassembly_ = new QListWidget(this);
    disassembly_->setFont(fixed);
    disassembly_->setMinimumWidth(420);
    connect(disassembly_, &QListWidget::itemDoubleClicked, this, [this] { ToggleBreakpointAtCursor(); });

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const QKeySequence& key, void (TDebuggerWindow::*action)()) {
        auto* b = new QPushButton(QString("%1 (%2)").arg(caption, key.toString()), this);
        connect(b, &QPushButton::clicked, this, action);
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, action);
        buttons->addWidget(b);
        return b;
    };
    button("Pause", QKeySequence(Qt::Key_F6), &TDebuggerWindow::Pause);
    button("Continue", QKeySequence(Qt::Key_F5), &TDebuggerWindow::Continue);
    button("Step Into", QKeySequence(Qt::Key_F11), &TDebuggerWindow::StepInto);
    button("Step Over", QKeySequence(Qt::Key_F10), &TDebuggerWindow::StepOver);
    button("Step Out", QKeySequence(Qt::SHIFT | Qt::Key_F11), &TDebuggerWindow::StepOut);
    button("Run to Cursor", QKeySequence(Qt::Key_F4), &TDebuggerWindow::RunToCursor);
    button("Breakpoints", QKeySequence(Qt::CTRL | Qt::Key_B), &TDebuggerWindow::OpenBreakpoints);
    button("Toggle Breakpoint", QKeySequence(Qt::Key_F9), &TDebuggerWindow::ToggleBreakpointAtCursor);
    trace_ = button("Trace", QKeySequence(Qt::CTRL | Qt::Key_T), &TDebuggerWindow::ToggleTrace);

    auto* body = new QHBoxLayout;
    body->addWidget(disassembly_, 3);
    body->addWidget(registers_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    layout->addLayout(body);
    resize(980, 620);
}

QString TDebuggerWindow::RegistersText() const {
    return registers_->text();
}

QString TDebuggerWindow::StatusText() const {
    return status_->text();
}

QStringList TDebuggerWindow::DisassemblyLines() const {
    QStringList lines;
    for (int i = 0; i < disassembly_->count(); ++i)
        lines << disassembly_->item(i)->text();
    return lines;
}

void TDebuggerWindow::ShowState(const QString& status) {
    status_->setText(status);
    if (!PceIsRomLoaded()) {
        registers_->clear();
        disassembly_->clear();
        addresses_.clear();
        return;
    }
    TCpuRegisters r = CpuGetRegisters();
    QString flags;
    const char* names = "NVTBDIZC";
    for (int bit = 7; bit >= 0; --bit)
        flags += (r.p >> bit & 1) ? QChar(names[7 - bit]) : QChar('-');
    QString text = QString::asprintf("PC  %04X\nA   %02X\nX   %02X\nY   %02X\nS   %02X\nP   %02X  ", r.pc,
                                     r.a, r.x, r.y, r.s, r.p) +
                   flags + "\n\nPaging\n";
    for (int page = 0; page < 8; ++page)
        text += QString::asprintf("MPR%d %02X  %04X-%04X\n", page, CpuGetMpr(page), page * 0x2000,
                                  page * 0x2000 + 0x1FFF);
    text += "\nStack\n";
    for (int s = r.s + 1, shown = 0; s <= 0xFF && shown < 12; ++s, ++shown)
        text += QString::asprintf("%04X  %02X\n", 0x2100 + s, WorkRam[0x100 + s]);
    text += QString::asprintf("\nCycles %d", CycleCounter);
    registers_->setText(text);
    FillDisassembly(r.pc);
}

void TDebuggerWindow::FillDisassembly(uint16_t pc) {
    disassembly_->clear();
    addresses_.clear();
    const TSymbolTable* symbols = &menu_.symbols();
    auto labels = [symbols](uint16_t address) { return LabelAt(symbols, address); };
    uint16_t at = StartBefore(pc, symbols);
    int current = -1;
    for (int n = 0; n < LinesBefore + LinesAfter; ++n) {
        if (const char* name = LabelAt(symbols, at)) {
            disassembly_->addItem(QString("        %1:").arg(name));
            addresses_.push_back(-1);
        }
        TDisassembly line = CpuDisassemble(at, labels);
        QString bytes;
        for (int i = 0; i < line.length; ++i)
            bytes += QString::asprintf("%02X ", line.bytes[i]);
        disassembly_->addItem(QString::asprintf("%s%s %04X  %-21s %s", at == pc ? ">" : " ",
                                                HasExecuteBreakpoint(at) ? "*" : " ", at, qPrintable(bytes),
                                                line.text.c_str()));
        if (at == pc) current = disassembly_->count() - 1;
        addresses_.push_back(at);
        at = static_cast<uint16_t>(at + line.length);
    }
    if (current >= 0) disassembly_->setCurrentRow(current);
}

void TDebuggerWindow::SelectAddress(uint16_t address) {
    for (size_t i = 0; i < addresses_.size(); ++i)
        if (addresses_[i] == address) disassembly_->setCurrentRow(static_cast<int>(i));
}

int TDebuggerWindow::CursorAddress() const {
    int row = disassembly_->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= addresses_.size()) return -1;
    return addresses_[static_cast<size_t>(row)];
}

void TDebuggerWindow::Pause() {
    menu_.Pause();
    ShowState("Paused");
}

void TDebuggerWindow::Continue() {
    status_->setText("Running");
    menu_.Resume();
}

void TDebuggerWindow::Step(void (*arm)()) {
    if (!PceIsRomLoaded()) return;
    menu_.Pause();
    arm();
    status_->setText("Running");
    menu_.Resume();
}

void TDebuggerWindow::StepInto() {
    Step(DebugStepInto);
}

void TDebuggerWindow::StepOver() {
    Step(DebugStepOver);
}

void TDebuggerWindow::StepOut() {
    Step(DebugStepOut);
}

void TDebuggerWindow::RunToCursor() {
    int address = CursorAddress();
    if (address < 0 || !PceIsRomLoaded()) return;
    menu_.Pause();
    DebugRunTo(static_cast<uint16_t>(address));
    status_->setText("Running");
    menu_.Resume();
}

void TDebuggerWindow::ToggleBreakpointAtCursor() {
    int address = CursorAddress();
    if (address < 0) return;
    menu_.WithPaused([&] {
        const auto& all = DebugBreakpoints();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].kind == BreakKind::Execute && all[i].first == address) {
                DebugRemoveBreakpoint(static_cast<int>(i));
                return;
            }
        TBreakpoint b;
        b.first = b.last = static_cast<uint16_t>(address);
        DebugAddBreakpoint(b);
    });
    menu_.SaveBreakpoints();
    int row = disassembly_->currentRow();
    if (PceIsPaused()) ShowState(status_->text());
    disassembly_->setCurrentRow(row);
}

void TDebuggerWindow::ToggleTrace() {
    if (DebugTracing()) {
        StopTrace();
        return;
    }
    QString file = QFileDialog::getSaveFileName(this, "Trace to", QString(), "Trace (*.txt);;All files (*)");
    if (!file.isEmpty()) StartTrace(file);
}

bool TDebuggerWindow::StartTrace(const QString& fileName) {
    std::string error;
    bool started = false;
    menu_.WithPaused([&] { started = DebugStartTrace(QFile::encodeName(fileName).toStdString(), error); });
    if (!started) {
        status_->setText(QString::fromStdString(error));
        return false;
    }
    trace_->setText("Stop Trace (Ctrl+T)");
    return true;
}

void TDebuggerWindow::StopTrace() {
    menu_.WithPaused([] { DebugStopTrace(); });
    trace_->setText("Trace (Ctrl+T)");
}

void TDebuggerWindow::OpenBreakpoints() {
    TBreakpointsDialog dialog(menu_, this);
    dialog.exec();
    if (PceIsPaused()) ShowState(status_->text());
}

} // namespace tessel
