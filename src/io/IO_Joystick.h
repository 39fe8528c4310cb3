// The joypad port at $1000, answering as a five-pad multi-tap on a console with no CD-ROM unit,
// and the once-a-frame mapping of the host's input states onto the pads of players 1 and 2 (and
// 3 to 5 where the host has them).
#pragma once
#include "io/StateBlock.h"

#include <cstdint>

namespace tessel {

constexpr int PadCount = 5;

// Pad byte bits, active low (0 = pressed).
constexpr uint8_t PadBitI = 0x01, PadBitII = 0x02, PadBitSelect = 0x04, PadBitRun = 0x08, PadBitUp = 0x10,
                  PadBitRight = 0x20, PadBitDown = 0x40, PadBitLeft = 0x80;
// Port write bits, the SEL and CLR lines: which half of the pad a read returns; a rise of CLR
// while SEL is high takes the tap back to the first pad, a rise of SEL while CLR is low on to the
// next one.
constexpr uint8_t PortSelectDirections = 0x01, PortClearIndex = 0x02;
// The port's upper bits: bits 4 and 5 always set, bit 7 set while no CD-ROM unit is attached,
// bit 6 the region (set on a PC Engine, clear on a TurboGrafx-16).
constexpr uint8_t PortFixedPce = 0xF0, PortFixedTg16 = 0xB0;
// What states saved before the upper bits were right hold; such a state takes the region set now.
constexpr uint8_t PortFixedOld = 0x40;

// Its bytes are the 11-byte state block.
#pragma pack(push, 1)
struct JoypadState {
    uint8_t PadFixedBits;        // ORed into every read: PortFixedPce or PortFixedTg16
    uint8_t PadSelect;           // bits 0 (SEL: 1 directions, 0 buttons) and 1 (CLR) of the last write
    int32_t PadIndex;            // the pad a read returns, 0-4; 5 once the fifth has been read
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
// While set, each poll asks `replay` for the pads first: it fills the five pad bytes and returns
// true to stand for the host's input (a rerun of frames already played), false to let the host
// be read. Set only while the machine is paused.
using PadReplay = bool (*)(uint8_t* pads, void* context);
void JoypadReplay(PadReplay replay, void* context);

void JoypadInstall();
void JoypadReset();
void JoypadPoll();
// The console's region: the port's upper bits from now on, and those an old state is given.
void JoypadSetRegion(bool tg16);
bool JoypadIsTg16();
// The pad index indexes PadStates at a read: a block with one outside 0-5, or upper bits that
// no console gives, is refused.
bool JoypadStateCheck(const uint8_t* block);
void JoypadStateApply(const uint8_t* block);
inline constexpr StateField JoypadStateFields[] = {{"JoypadState", sizeof(JoypadState), &Joypad}};
inline constexpr StateBlock JoypadStateBlock{
    .name = "joypad", .fields = JoypadStateFields, .check = JoypadStateCheck, .apply = JoypadStateApply};

} // namespace tessel
