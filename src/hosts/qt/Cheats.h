// The game's cheats in the window: PCE > Cheats and PCE > RAM Search, and the list of each game
// kept in `<state directory>/<ROM file name>.cht` (`game.pce.cht` beside `game.pce.3`), read when
// the game is loaded (a bad line is reported and skipped, the rest taken) and written at every
// change. The enabled cheats are in effect at once, and stay so across state loads and resets:
// they are the machine's company, not part of its state.
#pragma once
#include "emulation/Cheats.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace tessel {

class TCheatsDialog;
class TRamSearchDialog;

struct TCheatControl {
    std::function<QString()> file;              // the loaded ROM's cheat file
    std::function<bool()> pauseIfRunning;       // true when it was running
    std::function<void(bool)> resumeIfPaused;   // with what pauseIfRunning said
    std::function<void(const QString&)> report; // a line for the status bar
    std::function<void()> returnKeys;           // the keyboard back to the game, a window closed
};

class TCheatItems final : public QObject {
  public:
    TCheatItems(QWidget& window, QMenu& menu, TCheatControl control);
    ~TCheatItems() override;

    // The ROM just loaded: its list read and put in effect.
    void FollowRom();
    // The list's enabled cheats in effect (again).
    void Apply();
    const std::vector<TCheatEntry>& Entries() const { return entries_; }
    // A cheat added to the list, on (as the RAM search makes one).
    void Add(const TCheat& cheat, const std::string& name);

    // The Cheats dialog, modal with the game paused; the RAM search beside the running game.
    void OpenCheats();
    TRamSearchDialog& OpenRamSearch();

  private:
    void Changed();

    QWidget& window_;
    TCheatControl control_;
    std::vector<TCheatEntry> entries_;
    QString file_; // where entries_ are kept; empty before a ROM is loaded
    QAction *cheatsItem_ = nullptr, *searchItem_ = nullptr;
    QPointer<TRamSearchDialog> ramSearch_;
};

} // namespace tessel
