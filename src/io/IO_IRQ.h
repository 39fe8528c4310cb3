// IRQ (placeholder until the device lands).
#pragma once

namespace tessel {
void IrqInstall();
} // namespace tessel
