#include "platform/sdl/SdlJoystick.h"

#include "platform/Platform.h"

#include <SDL.h>
#include <algorithm>

namespace tessel {

int ScaleAxis(int raw) {
    int scaled = std::clamp(raw * JoystickRange / 32767, -JoystickRange, JoystickRange);
    int dead = JoystickRange * JoystickDeadZone / 100;
    int distance = std::abs(scaled);
    if (distance <= dead) return 0;
    int stretched = (distance - dead) * JoystickRange / (JoystickRange - dead);
    return scaled < 0 ? -stretched : stretched;
}

uint64_t JoystickStates(int x, int y, uint32_t buttons) {
    uint64_t states = 0;
    if (x < 0) states |= InputLeft;
    if (x > 0) states |= InputRight;
    if (y < 0) states |= InputUp;
    if (y > 0) states |= InputDown;
    for (int n = 1; n <= JoystickButtons; ++n)
        if (buttons & (1u << (n - 1))) states |= InputButton(n);
    return states;
}

SdlJoystick::SdlJoystick() {
    started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // Nobody drains SDL's event queue here: the states are read by polling instead.
    if (started_) SDL_JoystickEventState(SDL_IGNORE);
}

SdlJoystick::~SdlJoystick() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

uint64_t SdlJoystick::Read() {
    if (!started_) return 0;
    SDL_JoystickUpdate(); // also notices devices that came or went
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
    if (!joystick_ && SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
    if (!joystick_) return 0;
    int x = SDL_JoystickNumAxes(joystick_) > 0 ? ScaleAxis(SDL_JoystickGetAxis(joystick_, 0)) : 0;
    int y = SDL_JoystickNumAxes(joystick_) > 1 ? ScaleAxis(SDL_JoystickGetAxis(joystick_, 1)) : 0;
    uint32_t buttons = 0;
    int count = std::min(SDL_JoystickNumButtons(joystick_), JoystickButtons);
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetButton(joystick_, i)) buttons |= 1u << i;
    // A hat switch is the usual pad's cross: it counts as the axes.
    if (SDL_JoystickNumHats(joystick_) > 0) {
        uint8_t hat = SDL_JoystickGetHat(joystick_, 0);
        if (hat & SDL_HAT_LEFT) x = -JoystickRange;
        if (hat & SDL_HAT_RIGHT) x = JoystickRange;
        if (hat & SDL_HAT_UP) y = -JoystickRange;
        if (hat & SDL_HAT_DOWN) y = JoystickRange;
    }
    return JoystickStates(x, y, buttons);
}

} // namespace tessel
