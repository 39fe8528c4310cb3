// The main window (TForm1): the picture, the menus, the status bar, the save-state slots and
// the full-screen switch. It starts the emulation controller and shuts it down when closed. It
// owns the settings object (read at creation, written at destruction); the configuration dialog
// edits the same object.
//
// The form's names and what they are:
//   DXDraw       the picture widget            DInput     keyboard and game pad input
//   DXSound      the sound output              PCE1, ROM1, View1  the menus of those names
//   Pause1       the "Paused" item (checked while the user has paused the machine)
//   StopOnUndefined1  the "Stop on Undefined Opcodes" item
//   Form2        the configuration dialog      R11Click   a recent ROM item (R1-R4)
//   D11Click     a recent directory item (D1-D4): choose a ROM there
//   LoadRom2Click, Config1Click, Input1Click, Reset1Click, Pause1Click, LoadState1Click, SaveState1Click:
//                the menu items of the same names
//   FormActivate the first activation, which starts the controller
//   FormKeyDown  the window's own keys (slots, Alt+Enter, Escape)
//   DXDrawInitialize  the display's (re)initialisation: the colour table
#pragma once
#include "hosts/qt/DisplayWidget.h"
#include "hosts/qt/Input.h"
#include "hosts/qt/Messages.h"
#include "hosts/qt/Settings.h"
#include "hosts/sdl/SdlSound.h"

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace tessel {

class TForm2;
class TDebugMenu;
class TRecordingItems;
class TSlotMenus;
class TPlaySpeed;
class TPlayOptions;
class TCheatItems;

// Status bar panels.
enum StatusPanel { PanelSlot, PanelFps, PanelCycles, PanelIo, PanelState, PanelCount };

class TForm1 final : public QMainWindow {
  public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The configuration dialog, created right after this window on its settings.
    void UseConfig(TForm2& config) { Form2 = &config; }
    // A ROM named on the command line: loaded and run once the controller has started.
    void OpenAtStart(const QString& fileName) { startRom_ = fileName; }
    // Loads and runs a ROM as the Load Rom item does once a file is chosen.
    void OpenRom(const QString& fileName, const QString& directory);

    QString StateFileName() const;
    QString SlotFileName(int slot) const;
    // `<state directory>/<ROM file name>.<extension>`: where the game's states and cheats are kept.
    QString GameFileName(const QString& extension) const;
    QString PanelText(StatusPanel panel) const;
    void AddRecentDir(const QString& name);
    void AddRecentRom(const QString& name);
    // The recent items (R1-R4 and D1-D4) as the ROM menu shows them.
    const std::array<QAction*, RecentCount>& RecentRomItems() const { return recentRomItems_; }
    const std::array<QAction*, RecentCount>& RecentDirItems() const { return recentDirItems_; }

    Settings settings; // the one settings object; the configuration dialog edits it too
    std::unique_ptr<SdlSoundDevice> DXSound;
    TDXInput DInput;
    TDXDraw* DXDraw = nullptr;
    QMenu* PCE1 = nullptr;
    QMenu* ROM1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* StopOnUndefined1 = nullptr; // the processor stops at an undefined opcode
    int SaveSlot = 0;
    TDebugMenu* Debug1 = nullptr;          // the Debug menu and its windows
    TRecordingItems* Recording1 = nullptr; // Record Input and Play Input
    TSlotMenus* Slots1 = nullptr;          // the slot lists, Undo Load State, screenshots
    TPlaySpeed* Speed1 = nullptr;          // fast-forward and rewind
    TPlayOptions* Options1 = nullptr;      // run-ahead and the region
    TCheatItems* Cheats1 = nullptr;        // the game's cheats and the RAM search

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                     void (TForm1::*handler)());
    void BuildMenus();
    void BuildStatusBar();
    void SetPanel(StatusPanel panel, const QString& text);
    void ShowMessage(const QString& text);
    QString ChooseRom(const QString& directory);
    bool LoadRomFile(const QString& rom);

    void RunEmulation();
    void PauseEmulation();
    bool PauseIfRunning();
    void ResumeIfPaused(bool paused);
    void GoFullScreen();
    void GoWindowed();
    void ToggleFullScreen();
    void SelectSlot(int slot);
    void LoadStateSlot();
    void ShowPausedPicture(const std::string& file);
    void ChooseAndOpenRom(const QString& directory, bool keepDirectory);
    void SaveStateSlot();
    void TakeScreenshot();

    void FormActivate();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DXDrawInitialize();
    void Pause1Click();
    void Reset1Click();
    void LoadState1Click() { LoadStateSlot(); }
    void SaveState1Click() { SaveStateSlot(); }
    void Config1Click();
    void Input1Click();
    void LoadRom2Click();
    void R11Click(int n);
    void D11Click(int n);
    void RefreshRecentMenu();
    void ReturnKeys();
    void KeysBackAfterMenu();
    void OpenMenuBar();
    void ShowControls();
    void ShowAbout();
    void ToggleTurbo(int key);
    void PlaceWindow();
    void ApplyView();
    void SetWindowFactor(int factor);
    void FollowPictureFormat();
    void OnStatusMessage(uint32_t wParam, uint32_t lParam);
    void OnCpuStopped();

    TForm2* Form2 = nullptr;
    TQtMessageTarget messages_{*this};
    std::array<QLabel*, PanelCount> panels_{};
    std::array<QAction*, RecentCount> recentRomItems_{}, recentDirItems_{};
    QAction *wholeItem_ = nullptr, *fitItem_ = nullptr, *televisionItem_ = nullptr, *squareItem_ = nullptr,
            *cropItem_ = nullptr;
    std::array<QAction*, 3> scanlineItems_{}; // off, 25%, 50%
    QRect placement_;                         // the window's geometry before full screen
    int windowFactor_ = 0;                    // the View menu's last window size, 0 before any
    QSize factorSize_;                        // the picture's size it gave
    QString startRom_;
    bool altAlone_ = false; // Alt is held and no other key was pressed since
    bool Activated = false;
    bool ModesScanned = false;
    bool FullScreenAvailable = false;
};

} // namespace tessel
