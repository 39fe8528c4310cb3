// Joypad (placeholder until the device lands).
#pragma once

namespace tessel {
void JoypadInstall();
void JoypadPoll();
} // namespace tessel
#include <cstdint>
namespace tessel {
extern uint8_t InputSource[2]; // per player: 0 keyboard, 1 joystick, 2 both
}
