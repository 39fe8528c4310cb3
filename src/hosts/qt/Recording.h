// Record Input and Play Input of the PCE menu: a session's pad input written as an input script
// that tessel-headless replays exactly, and such a script played back in the window. A recording
// starts from the running game: the machine's state at its frame 0 is saved beside the script
// (`<script>.state`), and playing a script loads that state first when it is there (from
// power-on otherwise). The script names the cheats in effect while it was recorded; while it
// plays, those are the cheats in effect.
#pragma once
#include "emulation/InputRecorder.h"
#include "hosts/headless/ScriptedInput.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tessel {

class HostInput;

struct TRecordingControl {
    std::function<bool()> pauseIfRunning;     // true when it was running
    std::function<void(bool)> resumeIfPaused; // with what pauseIfRunning said
    std::function<void(const QString&)> message;
    HostInput* windowInput = nullptr; // the keyboard and pads, given back after playing
    std::function<void()> gameCheats; // the game's own cheats back in effect, after playing
};

class TRecordingItems final : public QObject {
  public:
    TRecordingItems(QWidget& window, QMenu& menu, TRecordingControl control);
    ~TRecordingItems() override;

    // Both actions for a script named by the caller (the items ask with a file dialog).
    bool StartRecording(const QString& script);
    bool StopRecording();
    bool StartPlaying(const QString& script);
    void StopPlaying();
    bool Recording() const { return recorder_.Recording(); }
    bool Playing() const { return playing_; }

  private:
    void RecordClick();
    void PlayClick();
    void ShowItems();

    QWidget& window_;
    TRecordingControl control_;
    QAction* record_ = nullptr;
    QAction* play_ = nullptr;
    TInputRecorder recorder_;
    QString script_;
    ScriptedInput playback_;
    bool playing_ = false;
};

} // namespace tessel
