// The debugger window: the disassembly around the program counter with labels, the registers,
// flags, paging registers and stack, and the buttons and keys that pause, continue and step.
#pragma once
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace tessel {

class TDebugMenu;

class TDebuggerWindow final : public QWidget {
  public:
    explicit TDebuggerWindow(TDebugMenu& menu);

    // Shows the machine as it stands (call while it is paused); `status` is the first line.
    void ShowState(const QString& status);
    QString RegistersText() const;
    QString StatusText() const;
    // The disassembly lines shown, and the address of each (-1 for a label line).
    QStringList DisassemblyLines() const;
    void SelectAddress(uint16_t address);

    void Pause();
    void Continue();
    void StepInto();
    void StepOver();
    void StepOut();
    void RunToCursor();
    void ToggleBreakpointAtCursor();
    void OpenBreakpoints();
    // The trace: asks for a file and starts it, or stops the one running.
    void ToggleTrace();
    bool StartTrace(const QString& fileName);
    void StopTrace();

  private:
    void FillDisassembly(uint16_t pc);
    int CursorAddress() const;
    void Step(void (*arm)());

    TDebugMenu& menu_;
    QLabel* status_ = nullptr;
    QLabel* registers_ = nullptr;
    QListWidget* disassembly_ = nullptr;
    QPushButton* trace_ = nullptr;
    std::vector<int> addresses_; // per disassembly line
};

} // namespace tessel
