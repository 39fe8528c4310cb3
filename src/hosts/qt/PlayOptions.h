// PCE > Run-Ahead (off, 1-4 frames: the picture shown is that many frames ahead of the game, so
// the player sees his input sooner) and PCE > Region (Auto, PC Engine, TurboGrafx-16: the console
// the game is played in). Both are kept in the settings and take effect at once.
#pragma once
#include "emulation/RunAhead.h"
#include "hosts/qt/Settings.h"

#include <QObject>
#include <array>

class QAction;
class QMenu;

namespace tessel {

class TPlayOptions final : public QObject {
  public:
    TPlayOptions(QObject* parent, QMenu& menu, Settings& settings);

    // The settings into the machine, once the controller has started.
    void Apply();

    std::array<QAction*, RunAheadMax + 1> runAheadItems{}; // off, 1-4 frames
    std::array<QAction*, 3> regionItems{};                 // auto, PC Engine, TurboGrafx-16

  private:
    void ShowChecks();

    Settings& settings_;
};

} // namespace tessel
