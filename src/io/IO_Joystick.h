// The joypad port at $1000, answering as a five-pad multi-tap, and the once-a-frame mapping of
// the host's input states onto the pads of players 1 and 2 (and 3 to 5 where the host has them).
#pragma once
#include "io/StateBlock.h"

#include <cstdint>

namespace tessel {

constexpr int PadCount = 5;

// Pad byte bits, active low (0 = pressed).
constexpr uint8_t PadBitI = 0x01, PadBitII = 0x02, PadBitSelect = 0x04, PadBitRun = 0x08, PadBitUp = 0x10,
                  PadBitRight = 0x20, PadBitDown = 0x40, PadBitLeft = 0x80;
// Port write bits: which half of the pad a read returns, and back to the first pad.
constexpr uint8_t PortSelectDirections = 0x01, PortClearIndex = 0x02;

// Its bytes are the 11-byte state block.
#pragma pack(push, 1)
struct JoypadState {
    uint8_t PadFixedBits;        // ORed into every read
    uint8_t PadSelect;           // bit 0 of the last write: 1 directions, 0 buttons
    int32_t PadIndex;            // the pad the next read returns, 0-4
    uint8_t PadStates[PadCount]; // pad 0 player 1, pad 1 player 2, ...; a host's missing players never press
};
#pragma pack(pop)
static_assert(sizeof(JoypadState) == 11);
extern JoypadState Joypad;

enum : uint8_t { InputKeyboard = 0, InputJoystick = 1, InputBoth = 2 };
extern uint8_t InputSource[2]; // per player; set by the configuration dialog

// The pad byte for a set of host input states (InputUp ... InputButton(n) bits).
uint8_t PadByte(uint64_t states);

// Called on the worker thread after every poll with the pads of players 1 and 2 (the input
// recorder); null for none. Set only while the machine is paused.
using PadObserver = void (*)(const uint8_t* pads, void* context);
void JoypadObserve(PadObserver observer, void* context);

void JoypadInstall();
void JoypadReset();
void JoypadPoll();
// The pad index indexes PadStates at the next read: a block with one outside 0-4 is refused.
bool JoypadStateCheck(const uint8_t* block);
inline constexpr StateField JoypadStateFields[] = {{"JoypadState", sizeof(JoypadState), &Joypad}};
inline constexpr StateBlock JoypadStateBlock{
    .name = "joypad", .fields = JoypadStateFields, .check = JoypadStateCheck};

} // namespace tessel
