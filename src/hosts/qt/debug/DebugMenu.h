// The Debug menu of the main window and the windows it opens: the debugger (Ctrl+D), the
// breakpoints, memory, video and sound viewers. It keeps each ROM's breakpoints in the per-user
// data folder and the ROM's symbol file, and opens the debugger when the machine stops.
#pragma once
#include "debug/CodeDataLog.h"
#include "debug/DebugInfo.h"
#include "debug/Profiler.h"
#include "debug/Snapshot.h"
#include "debug/Symbols.h"
#include "debug/TimeTravel.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMainWindow;
class QMenu;
class QWidget;

namespace tessel {

class TDebuggerWindow;
class TMemoryWindow;
class TVideoWindow;
class TSoundWindow;
class TEventWindow;

// What the debug windows need of the main window: pausing and resuming as its own Paused item
// does, and a place for messages.
struct TMachineControl {
    std::function<void()> pause, resume;
    std::function<void(const QString&)> message;
};

class TDebugMenu final : public QObject {
  public:
    TDebugMenu(QMainWindow& window, TMachineControl control);
    ~TDebugMenu() override;

    // The machine stopped (a breakpoint, a step, or a broken processor): the debugger opens at
    // the instruction. True when the debugger stopped it, false for a broken processor.
    bool OnStopped();

    QMenu* menu() const { return menu_; }
    TDebuggerWindow* debugger();
    TMemoryWindow* memory();
    TVideoWindow* video();
    TSoundWindow* sound();
    TEventWindow* events();
    const TSymbolTable& symbols() const { return symbols_; }
    // The ROM's source-level debug information (its .dbg, or one chosen in the menu), and the
    // folder its relative source paths start from.
    const TDebugInfo& debugInfo() const { return debugInfo_; }
    const QString& sourceDir() const { return sourceDir_; }
    // An address typed in a field: a label of the ROM's symbols, or hexadecimal ($ optional).
    bool ParseAddress(const QString& text, uint16_t& value) const;
    // Takes a debug file for the ROM loaded; false (and a message) when it is refused.
    bool LoadDebugInfo(const QString& fileName);
    // What the viewers show: the machine as it stands while paused, else its newest frame,
    // copied on the machine's thread once a frame while a viewer is open.
    const TMachineSnapshot& Snapshot() { return snapshots_.Latest(); }
    void SetSnapshotRomBank(int bank) { snapshots_.SetRomBank(bank); }
    // The machine's history while the debugger is open, for stepping back.
    TTimeTravel& travel() { return travel_; }
    // Goes back in time through `go`; the stops its reruns report are its own and show nothing.
    bool TravelBack(const std::function<bool(TTimeTravel&)>& go);
    // Code/data logging and the profiler, fed by the instructions as they run while either is on
    // (the debugger's slower build of the run loop then). Read while paused.
    void SetCodeDataLogging(bool on);
    void SetProfiling(bool on);
    bool CodeDataLogging() const { return logging_; }
    bool Profiling() const { return profiling_; }
    const TCodeDataLog& codeDataLog() const { return log_; }
    const TProfiler& profiler() const { return profiler_; }
    // A viewer was shown or hidden.
    void ViewerShown(bool shown);

    // Runs fn with the machine paused, and lets it run again afterwards if it was running.
    void WithPaused(const std::function<void()>& fn);
    void Pause();
    void Resume();
    // Saves the breakpoints of the loaded ROM (after every change).
    void SaveBreakpoints();
    // Takes the symbols and breakpoints of the ROM now loaded, once per ROM.
    void FollowRom();

  private:
    QString BreakpointFile() const;
    void ObserveInstructions();

    QMainWindow& window_;
    TMachineControl control_;
    QMenu* menu_ = nullptr;
    std::unique_ptr<TDebuggerWindow> debugger_;
    std::unique_ptr<TMemoryWindow> memory_;
    std::unique_ptr<TVideoWindow> video_;
    std::unique_ptr<TSoundWindow> sound_;
    std::unique_ptr<TEventWindow> events_;
    TSymbolTable symbols_;
    TDebugInfo debugInfo_;
    QString sourceDir_;
    TSnapshotFeed snapshots_;
    TTimeTravel travel_;
    TCodeDataLog log_;
    TProfiler profiler_;
    bool logging_ = false, profiling_ = false;
    int viewersShown_ = 0;
    std::string rom_; // the ROM whose symbols and breakpoints are taken
    uint32_t stopsSeen_ = 0;
    bool swallowStops_ = false; // while the stops a step back posted are delivered
};

} // namespace tessel
