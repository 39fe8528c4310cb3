// Window messages from the worker thread to the main window, as posted Qt events whose type is
// the message number.
#pragma once
#include "platform/Platform.h"

#include <QEvent>
#include <QObject>
#include <cstdint>

namespace tessel {

class TMessageEvent final : public QEvent {
  public:
    TMessageEvent(uint32_t message, uint32_t wParam, uint32_t lParam)
        : QEvent(static_cast<QEvent::Type>(message)), wParam(wParam), lParam(lParam) {}
    const uint32_t wParam, lParam;
};

// Posts to one receiver; never waits for it.
class TQtMessageTarget final : public MessageTarget {
  public:
    explicit TQtMessageTarget(QObject& receiver) : receiver_(receiver) {}
    void Post(uint32_t message, uint32_t wParam, uint32_t lParam) override;

  private:
    QObject& receiver_;
};

} // namespace tessel
