// Interrupt controller (placeholder until the device lands).
#pragma once
#include <cstdint>

namespace tessel {
extern uint8_t IrqMask; // bit 1 disables the video request, bit 2 the timer request
void IrqInstall();
} // namespace tessel
