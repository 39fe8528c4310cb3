// The debugger window: the disassembly of the whole logical space with labels and source lines,
// the registers, flags, paging registers and stack, a watch list of expressions, the call stack,
// and the buttons and keys that pause, continue and step.
#pragma once
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

namespace tessel {

class TDebugMenu;
class TDisassemblyModel;
class TTimeTravel;

class TDebuggerWindow final : public QWidget {
  public:
    explicit TDebuggerWindow(TDebugMenu& menu);

    // Shows the machine as it stands (call while it is paused); `status` is the first line.
    void ShowState(const QString& status);
    QString RegistersText() const;
    QString StatusText() const;
    // Every disassembly line, from $0000 to $FFFF; the one the cursor is on.
    QStringList DisassemblyLines() const;
    QString CursorLine() const;
    void SelectAddress(uint16_t address);
    // The rows the disassembly's view shows now, first to last.
    QStringList VisibleLines() const;

    // The watch list: expressions evaluated at every stop, each line "TEXT = $HEX (DECIMAL)".
    void AddWatch(const QString& expression);
    QStringList WatchLines() const;
    // The call stack, innermost first.
    QStringList CallStackLines() const;
    // The profile's lines, "LABEL  CYCLES  PERCENT", most first.
    QStringList ProfileLines() const;

    // Code/data logging and the profiler switched on and off, the log saved.
    void ToggleCodeDataLog();
    void SaveCodeDataLog();
    bool SaveCodeDataLog(const QString& fileName);
    void ToggleProfile();

    void Pause();
    void Continue();
    void StepInto();
    void StepOver();
    void StepOut();
    void RunToCursor();
    // Back in time, exact to the cycle, as far as the history kept while the window is open
    // reaches: one instruction, one source line, one frame, to the last write of an address
    // (asked for; `BackToWrite(address)` for a given one), to the last breakpoint hit.
    void BackInstruction();
    void BackLine();
    void BackFrame();
    void AskBackToWrite();
    bool BackToWrite(const QString& address);
    void BackToBreakpoint();
    void ToggleBreakpointAtCursor();
    void OpenBreakpoints();
    // The trace: asks for a file and starts it, or stops the one running.
    void ToggleTrace();
    bool StartTrace(const QString& fileName);
    void StopTrace();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int CursorAddress() const;
    void Step(void (*arm)());
    void Back(const QString& what, const std::function<bool(TTimeTravel&)>& go);
    QString RegistersFor() const;
    void FillWatches();
    void FillCallStack();
    void FillProfile();

    TDebugMenu& menu_;
    QLabel* status_ = nullptr;
    QLabel* registers_ = nullptr;
    QListView* disassembly_ = nullptr;
    TDisassemblyModel* model_ = nullptr;
    QLineEdit* watchEntry_ = nullptr;
    QListWidget* watches_ = nullptr;
    QListWidget* callStack_ = nullptr;
    QListWidget* profile_ = nullptr;
    QPushButton *trace_ = nullptr, *log_ = nullptr, *profileButton_ = nullptr;
    QStringList watchTexts_;
};

} // namespace tessel
