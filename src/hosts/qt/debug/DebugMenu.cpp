#include "hosts/qt/debug/DebugMenu.h"

#include "cpu/CPU.h"
#include "debug/Debugger.h"
#include "debug/EventLog.h"
#include "emulation/PCE.h"
#include "hosts/qt/debug/DebuggerWindow.h"
#include "hosts/qt/debug/EventWindow.h"
#include "hosts/qt/debug/MemoryWindow.h"
#include "hosts/qt/debug/SoundWindow.h"
#include "hosts/qt/debug/VideoWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

namespace tessel {

TDebugMenu::TDebugMenu(QMainWindow& window, TMachineControl control)
    : QObject(&window), window_(window), control_(std::move(control)), stopsSeen_(DebugLastStop().count) {
    menu_ = window.menuBar()->addMenu("&Debug");
    auto item = [&](const QString& caption, const QKeySequence& key, auto open) {
        QAction* action = menu_->addAction(caption);
        action->setShortcut(key);
        window.addAction(action); // the shortcut works while full screen hides the menu bar
        connect(action, &QAction::triggered, this, open);
    };
    item("&Debugger", QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        FollowRom();
        TDebuggerWindow* w = debugger();
        if (PceIsRomLoaded() && !PceIsPaused()) Pause();
        w->ShowState(PceIsRomLoaded() ? "Paused" : "No ROM loaded");
        w->show();
        w->raise();
        w->activateWindow();
    });
    item("Load Debug &Info...", QKeySequence(), [this] {
        QString file = QFileDialog::getOpenFileName(&window_, "Debug information", QString(),
                                                    "ld65 debug files (*.dbg);;All files (*)");
        if (!file.isEmpty()) LoadDebugInfo(file);
    });
    item("&Memory", QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
        memory()->Refresh();
        memory()->show();
        memory()->raise();
    });
    menu_->addSeparator();
    item("&Tiles", QKeySequence(), [this] { video()->Show(VideoView::Tiles); });
    item("Sprite &Patterns", QKeySequence(), [this] { video()->Show(VideoView::SpritePatterns); });
    item("Background M&ap", QKeySequence(), [this] { video()->Show(VideoView::Map); });
    item("&Sprites", QKeySequence(), [this] { video()->Show(VideoView::Sprites); });
    item("Pa&lette", QKeySequence(), [this] { video()->Show(VideoView::Palette); });
    item("Video &Registers", QKeySequence(), [this] { video()->Show(VideoView::Registers); });
    item("S&ound", QKeySequence(), [this] {
        sound()->show();
        sound()->raise();
    });
    item("&Events", QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        events()->show();
        events()->raise();
    });
}

TDebugMenu::~TDebugMenu() {
    DebugSetSymbols(nullptr);
    DebugObserveInstructions(nullptr, nullptr);
    EventLogClose(); // an open viewer's log; the machine has stopped by now
}

TDebuggerWindow* TDebugMenu::debugger() {
    if (!debugger_) debugger_ = std::make_unique<TDebuggerWindow>(*this);
    return debugger_.get();
}

TMemoryWindow* TDebugMenu::memory() {
    if (!memory_) memory_ = std::make_unique<TMemoryWindow>(*this);
    return memory_.get();
}

TVideoWindow* TDebugMenu::video() {
    if (!video_) video_ = std::make_unique<TVideoWindow>(*this);
    return video_.get();
}

TEventWindow* TDebugMenu::events() {
    if (!events_) events_ = std::make_unique<TEventWindow>(*this);
    return events_.get();
}

TSoundWindow* TDebugMenu::sound() {
    if (!sound_) sound_ = std::make_unique<TSoundWindow>(*this);
    return sound_.get();
}

void TDebugMenu::ViewerShown(bool shown) {
    viewersShown_ += shown ? 1 : -1;
    if (viewersShown_ == (shown ? 1 : 0))
        WithPaused([this, shown] { shown ? snapshots_.Start() : snapshots_.Stop(); });
}

void TDebugMenu::Pause() {
    if (PceIsRomLoaded() && !PceIsPaused()) control_.pause();
}

void TDebugMenu::Resume() {
    if (PceIsRomLoaded() && PceIsPaused()) control_.resume();
}

void TDebugMenu::WithPaused(const std::function<void()>& fn) {
    bool running = PceIsRomLoaded() && !PceIsPaused();
    if (running) control_.pause();
    fn();
    if (running) control_.resume();
}

QString TDebugMenu::BreakpointFile() const {
    QString name = QFileInfo(QString::fromStdString(PceRomFileName())).fileName();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/breakpoints/" + name;
}

void TDebugMenu::SaveBreakpoints() {
    if (!PceIsRomLoaded()) return;
    QString file = BreakpointFile();
    QDir().mkpath(QFileInfo(file).path());
    if (DebugBreakpoints().empty())
        QFile::remove(file);
    else if (!DebugSaveBreakpoints(QFile::encodeName(file).toStdString()))
        control_.message("Could not save the breakpoints");
}

void TDebugMenu::FollowRom() {
    if (!PceIsRomLoaded() || PceRomFileName() == rom_) return;
    rom_ = PceRomFileName();
    WithPaused([this] {
        std::string error;
        std::string symbolFile = SymbolFileBeside(rom_);
        if (!symbolFile.empty() && !symbols_.Load(symbolFile, error))
            control_.message(QString::fromStdString(error));
        if (symbolFile.empty()) symbols_.Clear();
        debugInfo_.Clear();
        std::string debugFile = DebugInfoFileBeside(rom_);
        if (!debugFile.empty()) LoadDebugInfo(QFile::decodeName(debugFile.c_str()));
        DebugSetSymbols(&symbols_);
        DebugClearBreakpoints();
        std::string breakpoints = QFile::encodeName(BreakpointFile()).toStdString();
        if (QFile::exists(BreakpointFile()) && !DebugLoadBreakpoints(breakpoints, error))
            control_.message(QString::fromStdString(error));
        if (debugger_ && debugger_->isVisible()) travel_.Start(); // the old ROM's history is of no use
        log_.Reset(logging_ ? size_t{PceRomBankCount()} * CpuBankSize : 0);
    });
}

bool TDebugMenu::ParseAddress(const QString& text, uint16_t& value) const {
    QString t = text.trimmed();
    if (const TSymbol* symbol = symbols_.Find(t.toStdString())) {
        value = symbol->address;
        return true;
    }
    if (t.startsWith('$')) t.remove(0, 1);
    bool ok = false;
    uint32_t number = t.toUInt(&ok, 16);
    if (!ok || number > 0xFFFF) return false;
    value = static_cast<uint16_t>(number);
    return true;
}

bool TDebugMenu::LoadDebugInfo(const QString& fileName) {
    std::string error;
    bool loaded = debugInfo_.Load(QFile::encodeName(fileName).toStdString(), rom_, error);
    if (!loaded) control_.message(QString::fromStdString(error));
    sourceDir_ = QFileInfo(fileName).absolutePath();
    if (debugger_ && debugger_->isVisible() && PceIsPaused()) debugger_->ShowState(debugger_->StatusText());
    return loaded;
}

void TDebugMenu::ObserveInstructions() {
    auto observe = [](const TCpuView& view, void* self) {
        auto& menu = *static_cast<TDebugMenu*>(self);
        if (menu.logging_) menu.log_.Note(view);
        if (menu.profiling_) menu.profiler_.Note(view);
    };
    DebugObserveInstructions(logging_ || profiling_ ? +observe : nullptr, this);
}

void TDebugMenu::SetCodeDataLogging(bool on) {
    WithPaused([&] {
        size_t image = size_t{PceRomBankCount()} * CpuBankSize;
        if (on && log_.Flags().size() != image) log_.Reset(image);
        logging_ = on;
        ObserveInstructions();
    });
}

void TDebugMenu::SetProfiling(bool on) {
    WithPaused([&] {
        if (on) profiler_.Start(&symbols_);
        profiling_ = on;
        ObserveInstructions();
    });
}

bool TDebugMenu::TravelBack(const std::function<bool(TTimeTravel&)>& go) {
    bool went = go(travel_);
    ObserveInstructions(); // a rerun observes with its own and leaves none
    swallowStops_ = true;
    QCoreApplication::sendPostedEvents(&window_);
    swallowStops_ = false;
    stopsSeen_ = DebugLastStop().count;
    return went;
}

bool TDebugMenu::OnStopped() {
    if (swallowStops_) return true;
    FollowRom();
    const TDebugStop& stop = DebugLastStop();
    bool debuggerStop = stop.count != stopsSeen_;
    stopsSeen_ = stop.count;
    QString status;
    if (!debuggerStop) {
        status = QString::asprintf("CPU Broken at %04X (opcode %02X)",
                                   static_cast<uint16_t>(CpuGetRegisters().pc - 1), LastBadOpcode & 0xFF);
    } else if (stop.reason == StopReason::Step) {
        status = "Stepped";
    } else {
        const auto& all = DebugBreakpoints();
        status = "Breakpoint";
        if (stop.breakpoint >= 0 && static_cast<size_t>(stop.breakpoint) < all.size())
            status +=
                ": " + QString::fromStdString(BreakpointText(all[static_cast<size_t>(stop.breakpoint)]));
    }
    TDebuggerWindow* w = debugger();
    w->ShowState(status);
    if (!debuggerStop) w->SelectAddress(static_cast<uint16_t>(CpuGetRegisters().pc - 1));
    w->show();
    w->raise();
    return debuggerStop;
}

} // namespace tessel
