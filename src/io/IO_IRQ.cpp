#include "io/IO_IRQ.h"

namespace tessel {
uint8_t IrqMask = 0;
void IrqInstall() {}
} // namespace tessel
