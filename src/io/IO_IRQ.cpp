#include "io/IO_IRQ.h"

namespace tessel {
void IrqInstall() {}
} // namespace tessel
