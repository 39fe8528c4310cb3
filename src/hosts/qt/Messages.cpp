#include "hosts/qt/Messages.h"

#include <QCoreApplication>

namespace tessel {

void TQtMessageTarget::Post(uint32_t message, uint32_t wParam, uint32_t lParam) {
    QCoreApplication::postEvent(&receiver_, new TMessageEvent(message, wParam, lParam));
}

} // namespace tessel
