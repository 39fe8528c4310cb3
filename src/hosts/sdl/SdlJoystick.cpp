#include "hosts/sdl/SdlJoystick.h"

#include <SDL.h>
#include <algorithm>
#include <fstream>

namespace tessel {

namespace {
void ReadController(SDL_GameController* controller, PadReading& reading) {
    reading.x = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    reading.y = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    reading.buttons = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)))
            reading.buttons |= 1u << b;
    // The cross counts as the stick.
    if (reading.buttons & (1u << SDL_CONTROLLER_BUTTON_DPAD_LEFT)) reading.x = -JoystickRange;
    if (reading.buttons & (1u << SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) reading.x = JoystickRange;
    if (reading.buttons & (1u << SDL_CONTROLLER_BUTTON_DPAD_UP)) reading.y = -JoystickRange;
    if (reading.buttons & (1u << SDL_CONTROLLER_BUTTON_DPAD_DOWN)) reading.y = JoystickRange;
}

void ReadRaw(SDL_Joystick* joystick, PadReading& reading) {
    reading.x = SDL_JoystickNumAxes(joystick) > 0 ? ScaleAxis(SDL_JoystickGetAxis(joystick, 0)) : 0;
    reading.y = SDL_JoystickNumAxes(joystick) > 1 ? ScaleAxis(SDL_JoystickGetAxis(joystick, 1)) : 0;
    reading.buttons = 0;
    int count = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetButton(joystick, i)) reading.buttons |= 1u << i;
    if (SDL_JoystickNumHats(joystick) > 0) {
        uint8_t hat = SDL_JoystickGetHat(joystick, 0);
        if (hat & SDL_HAT_LEFT) reading.x = -JoystickRange;
        if (hat & SDL_HAT_RIGHT) reading.x = JoystickRange;
        if (hat & SDL_HAT_UP) reading.y = -JoystickRange;
        if (hat & SDL_HAT_DOWN) reading.y = JoystickRange;
    }
}
} // namespace

int ScaleAxis(int raw) {
    int scaled = std::clamp(raw * JoystickRange / 32767, -JoystickRange, JoystickRange);
    int dead = JoystickRange * JoystickDeadZone / 100;
    int distance = std::abs(scaled);
    if (distance <= dead) return 0;
    int stretched = (distance - dead) * JoystickRange / (JoystickRange - dead);
    return scaled < 0 ? -stretched : stretched;
}

SdlJoystick::SdlJoystick(const std::string& mappingFile) {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) return;
    // Nobody drains SDL's event queue here: the states are read by polling instead.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    if (mappingFile.empty() || !std::ifstream(mappingFile)) return;
    mappingsAdded_ = SDL_GameControllerAddMappingsFromFile(mappingFile.c_str());
    if (mappingsAdded_ < 0) {
        mappingProblem_ = mappingFile + ": " + SDL_GetError();
        mappingsAdded_ = 0;
    } else if (mappingsAdded_ == 0) {
        mappingProblem_ = mappingFile + ": no mapping for this system in it";
    }
}

SdlJoystick::~SdlJoystick() {
    for (Pad& pad : pads_)
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
        else
            SDL_JoystickClose(pad.joystick);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Drops the pads that went and opens the ones that came, keeping the others in their places.
void SdlJoystick::Notice() {
    std::erase_if(pads_, [](Pad& pad) {
        if (SDL_JoystickGetAttached(pad.joystick)) return false;
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
        else
            SDL_JoystickClose(pad.joystick);
        return true;
    });
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        int32_t id = SDL_JoystickGetDeviceInstanceID(i);
        if (std::any_of(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; })) continue;
        Pad pad{nullptr, nullptr, id, {}};
        if (SDL_IsGameController(i)) {
            pad.controller = SDL_GameControllerOpen(i);
            pad.joystick = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : nullptr;
        } else {
            pad.joystick = SDL_JoystickOpen(i);
        }
        if (pad.joystick) pads_.push_back(pad);
    }
}

void SdlJoystick::Update() {
    if (!started_) return;
    SDL_GameControllerUpdate(); // also notices devices that came or went
    Notice();
    for (Pad& pad : pads_)
        if (pad.controller)
            ReadController(pad.controller, pad.reading);
        else
            ReadRaw(pad.joystick, pad.reading);
}

PadReading SdlJoystick::Read(int n) const {
    return n >= 0 && n < Count() ? pads_[n].reading : PadReading{};
}

std::string SdlJoystick::Name(int n) const {
    if (n < 0 || n >= Count()) return {};
    const char* name = pads_[n].controller ? SDL_GameControllerName(pads_[n].controller)
                                           : SDL_JoystickName(pads_[n].joystick);
    return name ? name : "pad";
}

} // namespace tessel
