// The main window (TForm1): the picture, the menus, the status bar, the save-state slots and
// the full-screen switch. It starts the emulation controller and shuts it down when closed.
#pragma once
#include "platform/sdl/SdlSound.h"
#include "ui/DisplayWidget.h"
#include "ui/Input.h"
#include "ui/Messages.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace tessel {

class TForm2;

// Status bar panels.
enum StatusPanel { PanelSlot, PanelFps, PanelCycles, PanelIo, PanelState, PanelCount };
// Positions in the ROM menu of the first recent ROM and the first recent directory items.
constexpr int FirstRecentRomItem = 2;
constexpr int FirstRecentDirItem = 7;

class TForm1 final : public QMainWindow {
  public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The configuration dialog, created right after this window.
    void UseConfig(TForm2& config) { Form2 = &config; }
    // A ROM named on the command line: loaded and run once the controller has started.
    void OpenAtStart(const QString& fileName) { startRom_ = fileName; }
    // Loads and runs a ROM as the Load Rom item does once a file is chosen.
    void OpenRom(const QString& fileName, const QString& directory);

    QString StateFileName() const;
    QString PanelText(StatusPanel panel) const;

    // The components the configuration dialog and the tests reach.
    std::unique_ptr<SdlSoundDevice> DXSound;
    TDXDraw* DXDraw = nullptr;
    QMenu* PCE1 = nullptr;
    QMenu* ROM1 = nullptr;
    QAction* Pause1 = nullptr;
    int SaveSlot = 0;

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                     void (TForm1::*handler)());
    void BuildMenus();
    void BuildStatusBar();
    void SetPanel(StatusPanel panel, const QString& text);
    void ShowMessage(const QString& text);
    QString ChooseRom(const QString& directory);

    void RunEmulation();
    void PauseEmulation();
    bool PauseIfRunning();
    void ResumeIfPaused(bool paused);
    void GoFullScreen();
    void GoWindowed();
    void ToggleFullScreen();
    void SelectSlot(int slot);
    void LoadStateSlot();
    void SaveStateSlot();

    void FormActivate();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DXDrawInitialize();
    void Pause1Click();
    void Reset1Click();
    void LoadState1Click() { LoadStateSlot(); }
    void SaveState1Click() { SaveStateSlot(); }
    void Config1Click();
    void LoadRom2Click();
    void R11Click(QAction* item);
    void OnStatusMessage(uint32_t wParam, uint32_t lParam);
    void OnCpuStopped();

    TForm2* Form2 = nullptr;
    TDXInput DInput;
    TQtMessageTarget messages_{*this};
    std::array<QLabel*, PanelCount> panels_{};
    QByteArray placement_; // the window's geometry before full screen
    QString startRom_;
    bool Activated = false;
    bool ModesScanned = false;
    bool FullScreenAvailable = false;
};

} // namespace tessel
