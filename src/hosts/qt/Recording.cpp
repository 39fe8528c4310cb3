#include "hosts/qt/Recording.h"

#include "emulation/Cheats.h"
#include "emulation/PCE.h"
#include "platform/Platform.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace tessel {

namespace {
std::string Local(const QString& name) {
    return name.toLocal8Bit().toStdString();
}
QString StateOf(const QString& script) {
    return script + ".state";
}
} // namespace

TRecordingItems::TRecordingItems(QWidget& window, QMenu& menu, TRecordingControl control)
    : QObject(&window), window_(window), control_(std::move(control)) {
    record_ = menu.addAction("&Record Input...", this, &TRecordingItems::RecordClick);
    play_ = menu.addAction("Pla&y Input...", this, &TRecordingItems::PlayClick);
}

TRecordingItems::~TRecordingItems() {
    // The recorder and the script are called from the worker: it must be parked before they go.
    if (Recording() || Playing()) PcePause();
    if (playing_) Host().input = control_.windowInput;
}

bool TRecordingItems::StartRecording(const QString& script) {
    if (!PceIsRomLoaded()) return false;
    bool running = control_.pauseIfRunning();
    StopPlaying();
    bool saved = PceSaveState(Local(StateOf(script)));
    if (saved) {
        script_ = script;
        QString rom = QFileInfo(QString::fromLocal8Bit(PceRomFileName().c_str())).fileName();
        recorder_.Start(Local(rom) + "\nframes counted from loading the state " + Local(StateOf(script)) +
                        "\nreplay: tessel-headless ROM --load-state STATE --input SCRIPT --frames N");
    } else {
        control_.message("Could not save state\n" + StateOf(script));
    }
    ShowItems();
    control_.resumeIfPaused(running);
    return saved;
}

bool TRecordingItems::StopRecording() {
    if (!Recording()) return false;
    bool running = control_.pauseIfRunning();
    recorder_.Stop();
    std::string error;
    bool saved = recorder_.Save(Local(script_), error);
    if (!saved)
        control_.message("Could not save the recording\n" + QString::fromLocal8Bit(error.c_str()));
    else if (recorder_.Cut())
        control_.message(QString("While recording, %1: the script holds the %2 frames before that\n%3")
                             .arg(QString::fromStdString(recorder_.CutReason()))
                             .arg(recorder_.Frames())
                             .arg(script_));
    ShowItems();
    control_.resumeIfPaused(running);
    return saved;
}

bool TRecordingItems::StartPlaying(const QString& script) {
    if (!PceIsRomLoaded()) return false;
    bool running = control_.pauseIfRunning();
    StopRecording();
    std::string error;
    bool ok = playback_.Load(Local(script), error);
    if (!ok) {
        control_.message("Could not play input\n" + QString::fromLocal8Bit(error.c_str()));
    } else if (QFileInfo::exists(StateOf(script)) && !PceLoadState(Local(StateOf(script)))) {
        control_.message("Could not load state\n" + StateOf(script));
        ok = false;
    } else if (!QFileInfo::exists(StateOf(script))) {
        PceReset(); // frames counted from power-on
        PcePause();
    }
    if (ok) {
        Host().input = &playback_;
        PceSetCheats(playback_.Cheats());
        playing_ = true;
    }
    ShowItems();
    control_.resumeIfPaused(running || ok);
    return ok;
}

void TRecordingItems::StopPlaying() {
    if (!playing_) return;
    bool running = control_.pauseIfRunning();
    Host().input = control_.windowInput;
    control_.gameCheats();
    playing_ = false;
    ShowItems();
    control_.resumeIfPaused(running);
}

void TRecordingItems::RecordClick() {
    if (Recording()) {
        StopRecording();
        return;
    }
    QString script =
        QFileDialog::getSaveFileName(&window_, "Record Input", QString(), "Input scripts (*.txt)");
    window_.activateWindow();
    if (!script.isEmpty()) StartRecording(script);
}

void TRecordingItems::PlayClick() {
    if (Playing()) {
        StopPlaying();
        return;
    }
    QString script = QFileDialog::getOpenFileName(&window_, "Play Input", QString(), "Input scripts (*.txt)");
    window_.activateWindow();
    if (!script.isEmpty()) StartPlaying(script);
}

void TRecordingItems::ShowItems() {
    record_->setText(Recording() ? "Stop &Recording" : "&Record Input...");
    play_->setText(Playing() ? "Stop Pla&ying" : "Pla&y Input...");
}

} // namespace tessel
