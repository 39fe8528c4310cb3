// Fast-forward (Tab held, or the menu's toggle) and rewind (Backspace held) in the PCE menu. Fast-
// forward runs the game at the chosen 2x-4x or as fast as it goes, its sound sped up or muted;
// rewind keeps the last frames in memory while the game runs (off in the settings: nothing is kept
// and nothing costs) and, while the key is held, steps back through them one frame each
// sixtieth of a second, showing each; letting go plays on from there.
#pragma once
#include "emulation/Rewind.h"
#include "hosts/qt/Settings.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QAction;
class QMenu;

namespace tessel {

class SdlSoundDevice;

struct TSpeedControl {
    std::function<bool()> pauseIfRunning;
    std::function<void(bool)> resumeIfPaused;
    std::function<void(const QString&)> showState; // the status bar's state panel
};

class TPlaySpeed final : public QObject {
  public:
    TPlaySpeed(QObject* parent, QMenu& menu, Settings& settings, SdlSoundDevice* sound,
               TSpeedControl control);
    ~TPlaySpeed() override;

    // The machine started (the controller is up): capture begins when rewind is on.
    void Start();
    void FastForward(bool on);
    bool FastForwarding() const { return fast_; }
    void Rewind(bool held);
    bool Rewinding() const { return rewinding_; }
    const TRewindBuffer& Frames() const { return buffer_; }
    // A new game was loaded (the machine paused): the frames kept were another game's.
    void Forget() { buffer_.Clear(); }
    // Handles Tab and Backspace; true when the key was one of them.
    bool Key(int key, bool pressed);

  private:
    void Capture(bool on);
    void StepBack();
    void ShowSpeed();

    Settings& settings_;
    SdlSoundDevice* sound_;
    TSpeedControl control_;
    TRewindBuffer buffer_;
    QTimer rewindTimer_;
    QAction* fastItem_ = nullptr;
    bool fast_ = false;
    bool rewinding_ = false;
    bool wasRunning_ = false;
    bool capturing_ = false;
};

} // namespace tessel
