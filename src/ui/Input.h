// The main window's input component (DInput): keyboard states from the window's key events,
// joystick 0 through SDL, both taken only while the window is the active one.
#pragma once
#include "platform/Platform.h"
#include "platform/sdl/SdlJoystick.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace tessel {

// The input states a key presses (0 for keys without a meaning for the pads). `keypad` tells
// the numeric keypad's keys from the main keyboard's.
uint64_t KeyStates(int qtKey, bool keypad);

class TDXInput final : public HostInput {
  public:
    // GUI thread: the window's key events and its activation.
    void KeyDown(int qtKey, bool keypad);
    void KeyUp(int qtKey, bool keypad);
    void SetActive(bool active);

    // Worker thread (the joypad poll).
    void Update() override;
    uint64_t Keyboard() override { return keyboard_; }
    uint64_t Joystick() override { return joystick_; }
    uint64_t Union() override { return keyboard_ | joystick_; }

  private:
    void Publish();

    std::map<int, uint64_t> held_; // GUI thread: each held key with its states
    std::atomic<uint64_t> keys_{0};
    std::atomic<bool> active_{false};
    SdlJoystick stick_; // read on the worker thread only
    uint64_t keyboard_ = 0, joystick_ = 0;
};

} // namespace tessel
