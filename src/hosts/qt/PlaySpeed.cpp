#include "hosts/qt/PlaySpeed.h"

#include "emulation/FramePresenter.h"
#include "emulation/PCE.h"
#include "hosts/sdl/SdlSound.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tessel {

namespace {
size_t CapBytes(const Settings& settings) {
    return static_cast<size_t>(settings.rewindMegabytes) << 20;
}
} // namespace

TPlaySpeed::TPlaySpeed(QObject* parent, QMenu& menu, Settings& settings, SdlSoundDevice* sound,
                       TSpeedControl control)
    : QObject(parent), settings_(settings), sound_(sound), control_(std::move(control)),
      buffer_(CapBytes(settings)) {
    fastItem_ = menu.addAction("&Fast Forward\tTab", this, [this](bool on) { FastForward(on); });
    fastItem_->setCheckable(true);
    QMenu* speeds = menu.addMenu("Fast Forward &Speed");
    auto* group = new QActionGroup(speeds);
    const char* const names[] = {"&Unlimited", "&2x", "&3x", "&4x"};
    for (uint8_t choice = 0; choice < 4; ++choice) {
        QAction* item = speeds->addAction(names[choice], this, [this, choice] {
            settings_.fastForward = choice;
            if (fast_) FastForward(true);
        });
        item->setCheckable(true);
        item->setChecked(settings_.fastForward == choice);
        group->addAction(item);
    }
    speeds->addSeparator();
    QAction* muted = speeds->addAction("&Mute While Fast", this, [this](bool on) {
        settings_.fastForwardMuted = on;
        if (fast_) FastForward(true);
    });
    muted->setCheckable(true);
    muted->setChecked(settings_.fastForwardMuted);
    QAction* keep = menu.addAction("Re&wind (hold Backspace)", this, [this](bool on) {
        settings_.rewind = on;
        bool running = control_.pauseIfRunning();
        Capture(on);
        control_.resumeIfPaused(running);
    });
    keep->setCheckable(true);
    keep->setChecked(settings_.rewind);
    rewindTimer_.setInterval(16);
    connect(&rewindTimer_, &QTimer::timeout, this, &TPlaySpeed::StepBack);
}

// The worker writes into the buffer: it must be parked for good before the buffer goes.
TPlaySpeed::~TPlaySpeed() {
    if (PceIsInitialised()) PcePause();
    Capture(false);
    PresenterSetSpeed(1);
}

void TPlaySpeed::Start() {
    Capture(settings_.rewind);
}

// Paused only: the worker must not be writing while the capture is switched.
void TPlaySpeed::Capture(bool on) {
    capturing_ = on;
    RewindCapture(on ? &buffer_ : nullptr);
    if (!on) buffer_.Clear();
}

bool TPlaySpeed::Key(int key, bool pressed) {
    if (key == Qt::Key_Tab) {
        FastForward(pressed);
        return true;
    }
    if (key == Qt::Key_Backspace) {
        Rewind(pressed);
        return true;
    }
    return false;
}

void TPlaySpeed::FastForward(bool on) {
    fast_ = on;
    fastItem_->setChecked(on);
    int32_t speed = on ? FastForwardSpeed(settings_.fastForward) : 1;
    PresenterSetSpeed(speed);
    if (sound_) sound_->SetSpeed(on && (settings_.fastForwardMuted || speed == 0) ? 0 : speed);
    ShowSpeed();
}

void TPlaySpeed::ShowSpeed() {
    if (!PceIsRomLoaded() || PceIsPaused()) return;
    int32_t speed = FastForwardSpeed(settings_.fastForward);
    control_.showState(!fast_ ? "running" : speed ? QString("fast %1x").arg(speed) : "fast, unlimited");
}

void TPlaySpeed::Rewind(bool held) {
    if (held == rewinding_ || !capturing_ || !PceIsRomLoaded()) return;
    rewinding_ = held;
    if (held) {
        wasRunning_ = control_.pauseIfRunning();
        control_.showState("rewinding");
        StepBack();
        rewindTimer_.start();
        return;
    }
    rewindTimer_.stop();
    control_.resumeIfPaused(wasRunning_);
    ShowSpeed();
}

void TPlaySpeed::StepBack() {
    RewindStep(buffer_);
}

} // namespace tessel
