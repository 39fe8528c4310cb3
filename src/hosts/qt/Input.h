// The main window's input component (DInput): each player's keys, from the window's key events,
// and his game pad, through SDL, both taken only while the window is the active one; turbo for
// buttons I and II.
#pragma once
#include "hosts/qt/Settings.h"
#include "hosts/sdl/SdlJoystick.h"
#include "platform/Platform.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace tessel {

// What the dialogs call a key control.
const char* ControlCaption(KeyControl control);
// The host input states a key control presses (none for the turbo switches).
uint64_t ControlStates(KeyControl control);
// A game pad's reading as input states: its directions, and buttons I, II, Select and Run from
// the pad buttons assigned to them.
uint64_t PadStates(const PadReading& reading, const std::array<int, PadButtonCount>& assigned);

// A key as the dialogs name it ("K", "Up", "Num+8").
QString KeyName(int key);
// Each player's keys and pad buttons, for the Help menu.
QString ControlsText(const Settings& settings);
// Turbo's next setting when its key is pressed: off, slow, fast, off.
Turbo NextTurbo(Turbo turbo);

// One turbo button: held down, it is pressed and let go in turn, beginning pressed, once every
// 2 frames when fast and every 4 when slow.
class TurboButton {
  public:
    bool Pressed(bool held, Turbo turbo);

  private:
    uint32_t heldFrames_ = 0;
};

class TDXInput final : public HostInput {
  public:
    TDXInput();

    // GUI thread: the keys, pads and turbo of both players.
    void Configure(const Settings& settings);
    // GUI thread: the window's key events (key codes with KeypadFlag) and its activation.
    void KeyDown(int key);
    void KeyUp(int key);
    void SetActive(bool active);
    // GUI thread: whether either player's pad takes `key` (then the window's own use of it waits).
    bool Binds(int key) const { return Bound(0, key) || Bound(1, key); }
    // The pads, for the Input dialog (GUI thread, while the machine is paused).
    SdlJoystick& Pads() { return pads_; }

    // Worker thread (the joypad poll), once per frame.
    void Update() override;
    uint64_t Keyboard(int player) override { return keyboard_[player]; }
    uint64_t Joystick(int player) override { return joystick_[player]; }
    uint64_t Union(int player) override { return keyboard_[player] | joystick_[player]; }

  private:
    uint64_t Bound(int player, int key) const; // what `key` presses for `player`
    void Publish();

    std::array<std::map<int, uint64_t>, 2> bound_; // GUI thread: each player's keys and their states
    std::map<int, std::array<uint64_t, 2>> held_;  // GUI thread: each held key's states per player
    std::array<std::atomic<uint64_t>, 2> keys_{};  // the held keys' states per player
    std::atomic<bool> active_{false};
    std::mutex configuration_; // guards the next three against Configure
    std::array<int, 2> pad_{}; // which connected pad each player uses
    std::array<std::array<int, PadButtonCount>, 2> assigned_{};
    std::array<std::array<Turbo, 2>, 2> turbo_{};
    std::array<std::array<TurboButton, 2>, 2> turboButtons_; // worker thread
    SdlJoystick pads_;                                       // read on the worker thread while it runs
    std::array<uint64_t, 2> keyboard_{}, joystick_{};
};

} // namespace tessel
