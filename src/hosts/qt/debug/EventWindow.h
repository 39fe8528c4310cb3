// The event viewer: the last frame's picture with a mark at the line and dot of every register
// write, interrupt request and DMA, coloured by kind, and the list of them beside it. The log
// runs only while the window is open; it refreshes once per frame.
#pragma once
#include "debug/EventLog.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QListWidget;
class QTimer;

namespace tessel {

class TDebugMenu;

class TEventWindow final : public QWidget {
  public:
    explicit TEventWindow(TDebugMenu& menu);

    void Refresh();
    // The frame as the viewer draws it: one pixel per dot, one row per line (0-262), the picture
    // dimmed beneath the marks.
    static QImage FrameImage(const TFrameEvents& frame);
    static QColor KindColour(EventKind kind);
    QListWidget* list() const { return list_; }
    int FrameShown() const { return shown_; }
    // The frame shown, as FrameImage drew it.
    const QImage& image() const { return image_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TDebugMenu& menu_;
    QLabel* picture_ = nullptr;
    QLabel* summary_ = nullptr;
    QListWidget* list_ = nullptr;
    QTimer* timer_ = nullptr;
    int shown_ = -1; // the frame shown
    QImage image_;
};

} // namespace tessel
