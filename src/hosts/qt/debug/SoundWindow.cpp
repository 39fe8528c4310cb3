#include "hosts/qt/debug/SoundWindow.h"

#include "debug/Snapshot.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "sound/IO_Sound.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace tessel {

namespace {

// The generator's clock: a channel of period p plays 3579545 / (32 p) Hz.
constexpr double SoundClock = 3579545.0;

QImage Waveform(const SoundState& sound, int channel) {
    constexpr int Width = 32 * 4, Height = 64;
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(QColor(16, 16, 32));
    QPainter painter(&image);
    for (int i = 0; i < WaveSamples; ++i) {
        int level = sound.Waveform[channel][i] >> 3; // 0-31
        int top = Height - 2 - level * 2;
        painter.fillRect(i * 4, top, 3, Height - top, QColor(80, 200, 120));
    }
    return image;
}

} // namespace

TSoundWindow::TSoundWindow(TDebugMenu& menu) : QWidget(nullptr, Qt::Window), menu_(menu) {
    setWindowTitle("Sound");
    auto* layout = new QGridLayout(this);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int c = 0; c < SoundChannelCount; ++c) {
        waves_[c] = new QLabel(this);
        texts_[c] = new QLabel(this);
        texts_[c]->setFont(fixed);
        layout->addWidget(waves_[c], c, 0);
        layout->addWidget(texts_[c], c, 1);
    }
    lfo_ = new QLabel(this);
    lfo_->setFont(fixed);
    layout->addWidget(lfo_, SoundChannelCount, 0, 1, 2);
    timer_ = new QTimer(this);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, &TSoundWindow::Refresh);
}

QString TSoundWindow::ChannelText(const SoundState& sound, int channel) {
    const SoundChannel& c = sound.Channels[channel];
    uint32_t period = ChannelPeriod(c);
    QString frequency =
        period ? QString::asprintf("%.1f Hz", SoundClock / (32.0 * period)) : QString("silent");
    QString noise = channel >= 4 ? QString::asprintf("  noise %s %d", c.Noise & NoiseOn ? "on" : "off",
                                                     c.Noise & NoiseFrequencyBits)
                                 : QString();
    return QString::asprintf("channel %d  %s  %s  period %4u  volume %2d  balance L%2d R%2d", channel,
                             c.Control & ChannelOn ? "on " : "off",
                             c.Control & DirectOutput ? "direct" : "wave  ", period, c.Control & VolumeBits,
                             c.Balance >> 4, c.Balance & 15) +
           " " + frequency + noise;
}

QString TSoundWindow::LfoText(const SoundState& sound) {
    return QString::asprintf("main balance L%2d R%2d   LFO frequency %3d  control %02X (%s)",
                             sound.MainBalance >> 4, sound.MainBalance & 15, sound.LfoFrequency,
                             sound.LfoControl,
                             sound.LfoControl & 0x80  ? "reset"
                             : (sound.LfoControl & 3) ? "on"
                                                      : "off");
}

void TSoundWindow::Refresh() {
    const SoundState& sound = menu_.Snapshot().sound;
    for (int c = 0; c < SoundChannelCount; ++c) {
        waves_[c]->setPixmap(QPixmap::fromImage(Waveform(sound, c)));
        texts_[c]->setText(ChannelText(sound, c));
    }
    lfo_->setText(LfoText(sound));
}

void TSoundWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    menu_.ViewerShown(true);
    Refresh();
    timer_->start();
}

void TSoundWindow::hideEvent(QHideEvent* event) {
    timer_->stop();
    menu_.ViewerShown(false);
    QWidget::hideEvent(event);
}

} // namespace tessel
