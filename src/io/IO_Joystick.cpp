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
PadReplay Replay = nullptr;
void* ReplayContext = nullptr;
uint8_t RegionBits = PortFixedPce;

// The tap does not pass CLR on to the pads: with CLR high the pad it points at still answers
// (writing 3 reads the first pad's directions). Past the fifth pad it answers 0 until reset.
uint8_t ReadPort() {
    if (Joypad.PadIndex >= PadCount) return Joypad.PadFixedBits;
    uint8_t pad = Joypad.PadStates[Joypad.PadIndex];
    uint8_t nibble = (Joypad.PadSelect & PortSelectDirections) ? pad >> 4 : pad & 0x0F;
    return nibble | Joypad.PadFixedBits;
}

// The tap counts rises of its lines, not reads.
void WritePort(uint8_t value) {
    const uint8_t now = value & (PortSelectDirections | PortClearIndex);
    const uint8_t rose = now & ~Joypad.PadSelect;
    Joypad.PadSelect = now;
    if ((rose & PortClearIndex) && (now & PortSelectDirections))
        Joypad.PadIndex = 0;
    else if ((rose & PortSelectDirections) && !(now & PortClearIndex) && Joypad.PadIndex < PadCount)
        ++Joypad.PadIndex;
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
    Joypad.PadFixedBits = RegionBits;
    IoAddDevice({{0x1000, ReadPort, WritePort}}, 1, JoypadReset);
}

void JoypadReset() {
    Joypad.PadSelect = 0;
    Joypad.PadIndex = 0;
    for (uint8_t& pad : Joypad.PadStates)
        pad = 0xFF;
}

void JoypadPoll() {
    if (Replay && Replay(Joypad.PadStates, ReplayContext)) return;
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

void JoypadReplay(PadReplay replay, void* context) {
    Replay = replay;
    ReplayContext = context;
}

void JoypadSetRegion(bool tg16) {
    RegionBits = tg16 ? PortFixedTg16 : PortFixedPce;
    Joypad.PadFixedBits = RegionBits;
}

bool JoypadIsTg16() {
    return Joypad.PadFixedBits == PortFixedTg16;
}

bool JoypadStateCheck(const uint8_t* block) {
    JoypadState loaded;
    std::memcpy(&loaded, block, sizeof loaded);
    const uint8_t fixed = loaded.PadFixedBits;
    return loaded.PadIndex >= 0 && loaded.PadIndex <= PadCount &&
           (loaded.PadSelect & ~(PortSelectDirections | PortClearIndex)) == 0 &&
           (fixed == PortFixedPce || fixed == PortFixedTg16 || fixed == PortFixedOld);
}

// A state brings back the region it was saved with; one from before holds neither.
void JoypadStateApply(const uint8_t*) {
    if (Joypad.PadFixedBits == PortFixedOld) Joypad.PadFixedBits = RegionBits;
}

} // namespace tessel
