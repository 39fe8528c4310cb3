#include "hosts/qt/debug/DebuggerWindow.h"

#include "cpu/CPU.h"
#include "debug/Debugger.h"
#include "debug/Expression.h"
#include "debug/TimeTravel.h"
#include "debug/Trace.h"
#include "emulation/PCE.h"
#include "hosts/qt/debug/BreakpointsDialog.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "hosts/qt/debug/DisassemblyModel.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessel {

namespace {

QGroupBox* Group(const QString& title, QWidget* top, QWidget* body) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    if (top) layout->addWidget(top);
    layout->addWidget(body);
    return group;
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
    model_ = new TDisassemblyModel;
    model_->setParent(this);
    disassembly_ = new QListView(this);
    disassembly_->setModel(model_);
    disassembly_->setFont(fixed);
    disassembly_->setUniformItemSizes(true);
    disassembly_->setMinimumWidth(640);
    connect(disassembly_, &QListView::doubleClicked, this, [this] { ToggleBreakpointAtCursor(); });

    watchEntry_ = new QLineEdit(this);
    watchEntry_->setPlaceholderText("add an expression: [counter], a + x, [$2000].w");
    connect(watchEntry_, &QLineEdit::returnPressed, this, [this] {
        AddWatch(watchEntry_->text());
        watchEntry_->clear();
    });
    watches_ = new QListWidget(this);
    watches_->setFont(fixed);
    auto* removeWatch = new QShortcut(QKeySequence::Delete, watches_);
    connect(removeWatch, &QShortcut::activated, this, [this] {
        int row = watches_->currentRow();
        if (row < 0 || row >= watchTexts_.size()) return;
        watchTexts_.removeAt(row);
        FillWatches();
    });
    callStack_ = new QListWidget(this);
    callStack_->setFont(fixed);
    profile_ = new QListWidget(this);
    profile_->setFont(fixed);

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
    auto* back = new QHBoxLayout;
    std::swap(buttons, back);
    button("Back Instruction", QKeySequence(Qt::CTRL | Qt::Key_F11), &TDebuggerWindow::BackInstruction);
    button("Back Line", QKeySequence(Qt::CTRL | Qt::Key_F10), &TDebuggerWindow::BackLine);
    button("Back Frame", QKeySequence(Qt::CTRL | Qt::Key_F9), &TDebuggerWindow::BackFrame);
    button("Back to Write", QKeySequence(Qt::CTRL | Qt::Key_W), &TDebuggerWindow::AskBackToWrite);
    button("Back to Breakpoint", QKeySequence(Qt::CTRL | Qt::Key_F5), &TDebuggerWindow::BackToBreakpoint);
    log_ = button("Log Code/Data", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                  &TDebuggerWindow::ToggleCodeDataLog);
    button("Save Log", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TDebuggerWindow::SaveCodeDataLog);
    profileButton_ =
        button("Profile", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TDebuggerWindow::ToggleProfile);
    std::swap(buttons, back);
    back->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(registers_, 3);
    side->addWidget(Group("Watch", watchEntry_, watches_), 1);
    side->addWidget(Group("Call stack", nullptr, callStack_), 1);
    side->addWidget(Group("Profile", nullptr, profile_), 1);
    auto* body = new QHBoxLayout;
    body->addWidget(disassembly_, 3);
    body->addLayout(side, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(back);
    layout->addWidget(status_);
    layout->addLayout(body);
    resize(1200, 720);
}

void TDebuggerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    menu_.WithPaused([this] {
        if (!DebugTrackingCalls()) DebugTrackCalls(true);
        menu_.travel().Start();
    });
}

void TDebuggerWindow::hideEvent(QHideEvent* event) {
    menu_.WithPaused([this] {
        DebugTrackCalls(false);
        menu_.travel().Stop();
    });
    QWidget::hideEvent(event);
}

void TDebuggerWindow::Back(const QString& what, const std::function<bool(TTimeTravel&)>& go) {
    if (!PceIsRomLoaded()) return;
    menu_.Pause();
    bool went = menu_.TravelBack(go);
    ShowState(went ? "Back " + what : "Cannot go back " + what + ": the history kept does not reach");
}

void TDebuggerWindow::BackInstruction() {
    Back("one instruction", [](TTimeTravel& t) { return t.BackInstruction(); });
}

void TDebuggerWindow::BackLine() {
    Back("one line", [this](TTimeTravel& t) { return t.BackLine(menu_.debugInfo()); });
}

void TDebuggerWindow::BackFrame() {
    Back("one frame", [](TTimeTravel& t) { return t.BackFrame(); });
}

void TDebuggerWindow::BackToBreakpoint() {
    Back("to the last breakpoint hit", [](TTimeTravel& t) { return t.BackToBreakpoint(); });
}

void TDebuggerWindow::AskBackToWrite() {
    QString address = QInputDialog::getText(this, "Back to Write", "The last write of (address or label):");
    if (!address.isEmpty()) BackToWrite(address);
}

bool TDebuggerWindow::BackToWrite(const QString& address) {
    uint16_t at = 0;
    if (!menu_.ParseAddress(address, at)) {
        status_->setText("Not an address or label: " + address);
        return false;
    }
    bool went = false;
    Back(QString::asprintf("to the last write of $%04X", at),
         [&](TTimeTravel& t) { return went = t.BackToWrite(at); });
    return went;
}

QString TDebuggerWindow::RegistersText() const {
    return registers_->text();
}

QString TDebuggerWindow::StatusText() const {
    return status_->text();
}

QStringList TDebuggerWindow::DisassemblyLines() const {
    QStringList lines;
    for (int row = 0; row < model_->rowCount(); ++row)
        lines << model_->Text(row);
    return lines;
}

QString TDebuggerWindow::CursorLine() const {
    return model_->Text(disassembly_->currentIndex().row());
}

QStringList TDebuggerWindow::VisibleLines() const {
    QStringList lines;
    int first = disassembly_->indexAt(QPoint(1, 1)).row();
    int last = disassembly_->indexAt(QPoint(1, disassembly_->viewport()->height() - 2)).row();
    if (last < 0) last = model_->rowCount() - 1;
    for (int row = std::max(first, 0); row <= last; ++row)
        lines << model_->Text(row);
    return lines;
}

QStringList TDebuggerWindow::WatchLines() const {
    QStringList lines;
    for (int i = 0; i < watches_->count(); ++i)
        lines << watches_->item(i)->text();
    return lines;
}

QStringList TDebuggerWindow::CallStackLines() const {
    QStringList lines;
    for (int i = 0; i < callStack_->count(); ++i)
        lines << callStack_->item(i)->text();
    return lines;
}

QString TDebuggerWindow::RegistersFor() const {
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
    return text;
}

void TDebuggerWindow::ShowState(const QString& status) {
    status_->setText(status);
    if (!PceIsRomLoaded()) {
        registers_->clear();
        model_->Clear();
        watches_->clear();
        callStack_->clear();
        return;
    }
    registers_->setText(RegistersFor());
    uint16_t pc = CpuGetRegisters().pc;
    model_->Rebuild(pc, &menu_.symbols(), &menu_.debugInfo(), menu_.sourceDir(), menu_.codeDataLog());
    SelectAddress(pc);
    FillWatches();
    FillCallStack();
    FillProfile();
}

void TDebuggerWindow::AddWatch(const QString& expression) {
    if (expression.trimmed().isEmpty()) return;
    watchTexts_ << expression.trimmed();
    FillWatches();
}

void TDebuggerWindow::FillWatches() {
    watches_->clear();
    bool paused = PceIsRomLoaded() && PceIsPaused();
    // A running machine's registers belong to the worker thread: read them only when paused.
    const TCpuRegisters registers = paused ? CpuGetRegisters() : TCpuRegisters{};
    for (const QString& text : watchTexts_) {
        int64_t value = 0;
        std::string error;
        QString line = text + " = ";
        if (!paused)
            line += "(running)";
        else if (EvaluateExpression(text.toStdString(), &menu_.symbols(), registers, value, error))
            line += QString::asprintf("$%llX (%lld)", static_cast<unsigned long long>(value),
                                      static_cast<long long>(value));
        else
            line = text + ": " + QString::fromStdString(error);
        watches_->addItem(line);
    }
}

void TDebuggerWindow::FillCallStack() {
    callStack_->clear();
    const TSymbolTable* symbols = &menu_.symbols();
    std::vector<TCallFrame> frames = DebugCallStack();
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        const char* name = LabelAt(symbols, frame->entry);
        QString entry = name ? QString::fromLatin1(name) : QString::asprintf("$%04X", frame->entry);
        callStack_->addItem(QString::asprintf("%s  (%s $%04X)", qPrintable(entry),
                                              frame->interrupt ? "interrupt at" : "called from",
                                              frame->call));
    }
}

void TDebuggerWindow::FillProfile() {
    profile_->clear();
    const TProfiler& profiler = menu_.profiler();
    int64_t total = std::max<int64_t>(profiler.Total(), 1);
    for (const TProfileEntry& e : profiler.Results())
        profile_->addItem(
            QString::asprintf("%-20s %10lld  %5.1f%%", e.label.c_str(), static_cast<long long>(e.cycles),
                              100.0 * static_cast<double>(e.cycles) / static_cast<double>(total)));
}

QStringList TDebuggerWindow::ProfileLines() const {
    QStringList lines;
    for (int i = 0; i < profile_->count(); ++i)
        lines << profile_->item(i)->text();
    return lines;
}

void TDebuggerWindow::ToggleCodeDataLog() {
    bool on = !menu_.CodeDataLogging();
    menu_.SetCodeDataLogging(on);
    log_->setText(on ? "Stop Logging (Ctrl+Shift+C)" : "Log Code/Data (Ctrl+Shift+C)");
}

void TDebuggerWindow::SaveCodeDataLog() {
    QString file =
        QFileDialog::getSaveFileName(this, "Save the code/data log", QString(), "Code/data logs (*.cdl)");
    if (!file.isEmpty()) SaveCodeDataLog(file);
}

bool TDebuggerWindow::SaveCodeDataLog(const QString& fileName) {
    std::string error;
    bool saved = false;
    menu_.WithPaused(
        [&] { saved = menu_.codeDataLog().Save(QFile::encodeName(fileName).toStdString(), error); });
    status_->setText(saved ? "Code/data log saved: " + fileName : QString::fromStdString(error));
    return saved;
}

void TDebuggerWindow::ToggleProfile() {
    bool on = !menu_.Profiling();
    menu_.SetProfiling(on);
    profileButton_->setText(on ? "Stop Profile (Ctrl+Shift+P)" : "Profile (Ctrl+Shift+P)");
    if (PceIsPaused()) FillProfile();
}

void TDebuggerWindow::SelectAddress(uint16_t address) {
    int row = model_->RowOf(address);
    if (row < 0) return;
    QModelIndex index = model_->index(row);
    disassembly_->setCurrentIndex(index);
    disassembly_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

int TDebuggerWindow::CursorAddress() const {
    return model_->AddressOf(disassembly_->currentIndex().row());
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
    model_->MarksChanged();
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
