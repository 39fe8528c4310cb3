#include "io/IO_Joystick.h"

#include "io/IO.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace tessel {

JoypadState Joypad;
uint8_t InputSource[2] = {InputJoystick, InputKeyboard};

namespace {
PadObserver Observer = nullptr;
void* ObserverContext = nullptr;

// Reading the directions stays on the pad; reading the buttons moves on to the next one.
uint8_t ReadPort() {
    uint8_t pad = Joypad.PadStates[Joypad.PadIndex];
    if (Joypad.PadSelect == 1) return (pad >> 4) | Joypad.PadFixedBits;
    Joypad.PadIndex = (Joypad.PadIndex + 1) % PadCount;
    return (pad & 0x0F) | Joypad.PadFixedBits;
}

void WritePort(uint8_t value) {
    Joypad.PadSelect = value & PortSelectDirections;
    if (value & PortClearIndex) Joypad.PadIndex = 0;
}

// Any other source value leaves the pad as it was.
void PollPlayer(HostInput& input, int player) {
    switch (InputSource[player]) {
    case InputKeyboard: Joypad.PadStates[player] = PadByte(input.Keyboard(player)); break;
    case InputJoystick: Joypad.PadStates[player] = PadByte(input.Joystick(player)); break;
    case InputBoth: Joypad.PadStates[player] = PadByte(input.Union(player)); break;
    default: break;
    }
}
} // namespace

// A pad cannot report both ends of an axis: Up wins over Down, Left over Right.
uint8_t PadByte(uint64_t states) {
    uint8_t pressed = 0;
    if (states & InputUp)
        pressed |= PadBitUp;
    else if (states & InputDown)
        pressed |= PadBitDown;
    if (states & InputLeft)
        pressed |= PadBitLeft;
    else if (states & InputRight)
        pressed |= PadBitRight;
    if (states & InputButton(1)) pressed |= PadBitI;
    if (states & InputButton(2)) pressed |= PadBitII;
    if (states & InputButton(3)) pressed |= PadBitRun;
    if (states & InputButton(4)) pressed |= PadBitSelect;
    return static_cast<uint8_t>(~pressed);
}

void JoypadInstall() {
    Joypad.PadFixedBits = 0x40;
    IoAddDevice({{0x1000, ReadPort, WritePort}}, 1, JoypadReset);
}

void JoypadReset() {
    Joypad.PadSelect = 0;
    Joypad.PadIndex = 0;
    for (uint8_t& pad : Joypad.PadStates)
        pad = 0xFF;
}

void JoypadPoll() {
    HostInput* input = Host().input;
    if (!input) return;
    input->Update();
    PollPlayer(*input, 0);
    PollPlayer(*input, 1);
    for (int player = 2; player < std::min(input->Players(), PadCount); ++player)
        Joypad.PadStates[player] = PadByte(input->Union(player));
    if (Observer) Observer(Joypad.PadStates, ObserverContext);
}

void JoypadObserve(PadObserver observer, void* context) {
    Observer = observer;
    ObserverContext = context;
}

bool JoypadStateCheck(const uint8_t* block) {
    JoypadState loaded;
    std::memcpy(&loaded, block, sizeof loaded);
    return loaded.PadIndex >= 0 && loaded.PadIndex < PadCount;
}

} // namespace tessel
