#include "io/IO_Joystick.h"

namespace tessel {
void JoypadInstall() {}
void JoypadPoll() {}
} // namespace tessel
namespace tessel {
uint8_t InputSource[2] = {1, 0};
}
