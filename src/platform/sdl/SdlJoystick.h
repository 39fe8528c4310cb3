// Joystick 0 through SDL2, read as host input states: the axes give the directions, button n
// gives Button n. A joystick plugged in or pulled out while the program runs is picked up or
// dropped at the next read.
#pragma once
#include <cstdint>

struct _SDL_Joystick;

namespace tessel {

constexpr int JoystickRange = 1000;  // axes are scaled to -1000..1000
constexpr int JoystickDeadZone = 50; // per cent of the range around the centre that reads as centre
constexpr int JoystickButtons = 32;

// A raw SDL axis value (-32768..32767) scaled to -JoystickRange..JoystickRange, with the dead
// zone around the centre reading 0 and the rest stretched over the whole range.
int ScaleAxis(int raw);
// Input states (InputUp ... InputButton(n)) for two scaled axes and a mask of held buttons
// (bit n - 1 for button n).
uint64_t JoystickStates(int x, int y, uint32_t buttons);

class SdlJoystick {
  public:
    SdlJoystick();
    ~SdlJoystick();
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    // The states of joystick 0 now; 0 when there is none.
    uint64_t Read();

  private:
    bool started_ = false;
    _SDL_Joystick* joystick_ = nullptr;
};

} // namespace tessel
