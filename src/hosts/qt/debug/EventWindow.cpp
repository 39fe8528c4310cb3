#include "hosts/qt/debug/EventWindow.h"

#include "emulation/PCE.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "io/Clock.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessel {

namespace {

constexpr int Scale = 2;

// Dots of a whole line in the frame's dot clock.
int LineDots(const TFrameEvents& frame) {
    return static_cast<int>(int64_t{CyclesPerLine} * frame.dotClock / DotClock7Mhz);
}

// A picture dot as the viewer shows it: its colour at half strength, so that no mark colour
// can be mistaken for the picture.
QRgb Dimmed(uint16_t pixel) {
    int red = (pixel >> 11) * 255 / 31, green = (pixel >> 5 & 63) * 255 / 63, blue = (pixel & 31) * 255 / 31;
    return qRgb(red / 2, green / 2, blue / 2);
}

} // namespace

QColor TEventWindow::KindColour(EventKind kind) {
    switch (kind) {
    case EventKind::Video: return QColor(255, 255, 0);
    case EventKind::Colour: return QColor(255, 0, 255);
    case EventKind::Sound: return QColor(0, 255, 255);
    case EventKind::Timer: return QColor(255, 128, 0);
    case EventKind::Interrupts: return QColor(160, 255, 0);
    case EventKind::Request: return QColor(255, 0, 0);
    case EventKind::Dma: return QColor(255, 255, 255);
    case EventKind::Count: break;
    }
    return QColor(128, 128, 128);
}

QImage TEventWindow::FrameImage(const TFrameEvents& frame) {
    int width = std::max(LineDots(frame), 1);
    QImage image(width, LinesPerFrame, QImage::Format_RGB32);
    image.fill(QColor(24, 24, 24));
    // Picture line y shows display line y - top.
    const PictureGeometry& g = frame.geometry;
    for (int y = 0; y < PictureLines; ++y) {
        int line = y - g.top;
        if (line < 0 || line >= LinesPerFrame) continue;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(line));
        for (int x = 0; x < std::min(g.width, width); ++x)
            row[x] = Dimmed(frame.picture[y][x]);
    }
    // A mark is three dots of its line: the event's dot and one either side.
    for (const TLoggedEvent& e : frame.events) {
        if (e.line < 0 || e.line >= LinesPerFrame) continue;
        QRgb colour = KindColour(e.kind).rgb();
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(e.line));
        for (int x = e.dot - 1; x <= e.dot + 1; ++x)
            if (x >= 0 && x < width) row[x] = colour;
    }
    return image;
}

TEventWindow::TEventWindow(TDebugMenu& menu) : QWidget(nullptr, Qt::Window), menu_(menu) {
    setWindowTitle("Events");
    picture_ = new QLabel;
    auto* area = new QScrollArea(this);
    area->setWidget(picture_);
    area->setMinimumWidth(360 * Scale / 2 + 24);
    summary_ = new QLabel(this);
    list_ = new QListWidget(this);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setUniformItemSizes(true);
    auto* side = new QVBoxLayout;
    side->addWidget(summary_);
    side->addWidget(list_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(area, 3);
    layout->addLayout(side, 2);
    timer_ = new QTimer(this);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, &TEventWindow::Refresh);
    resize(1280, 640);
}

void TEventWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    menu_.WithPaused([] { EventLogOpen(); });
    Refresh();
    timer_->start();
}

void TEventWindow::hideEvent(QHideEvent* event) {
    timer_->stop();
    menu_.WithPaused([] { EventLogClose(); });
    QWidget::hideEvent(event);
}

void TEventWindow::Refresh() {
    const TFrameEvents& frame = EventLogFrame();
    if (frame.frame == shown_) return;
    shown_ = frame.frame;
    image_ = FrameImage(frame);
    picture_->setPixmap(QPixmap::fromImage(image_.scaled(image_.size() * Scale)));
    picture_->resize(picture_->pixmap().size());
    summary_->setText(QString("Frame %1: %2 events%3")
                          .arg(frame.frame)
                          .arg(frame.events.size())
                          .arg(frame.dropped ? QString(", %1 not kept").arg(frame.dropped) : QString()));
    list_->clear();
    for (const TLoggedEvent& e : frame.events) {
        auto* item = new QListWidgetItem(QString::fromStdString(EventText(e)), list_);
        item->setForeground(KindColour(e.kind).darker(e.kind == EventKind::Dma ? 250 : 160));
    }
}

} // namespace tessel
