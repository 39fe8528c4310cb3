// The interrupt lines and the interrupt controller: the disable mask at $1402 and the programs'
// view of the pending requests at $1403. A device raises its request through IrqRaise, which
// consults the mask (a masked request is lost); the processor never looks at the mask, it takes
// and clears the requests through IrqPending and IrqClear.
#pragma once
#include "io/IO.h"
#include "io/StateBlock.h"

#include <cstdint>

namespace tessel {

// The request bits, the same in IrqStatus and IrqMask.
enum class IrqSource : uint8_t {
    Video = 0x02, // IRQ1, raised by the video line clock
    Timer = 0x04, // raised by the timer running out
};
constexpr uint8_t IrqServiced = 0x06; // the requests the processor services; bit 0 never is

// The byte of pending requests. The processor's: its reset clears it and its state block holds it.
extern uint8_t IrqStatus;
// Bit set = that request disabled; the other bits are stored and read back. Its byte is the state block.
extern uint8_t IrqMask;

constexpr uint8_t IrqBit(IrqSource source) {
    return static_cast<uint8_t>(source);
}
inline void IrqRaise(IrqSource source) {
    if (IrqMask & IrqBit(source)) return;
    IrqStatus |= IrqBit(source);
    IoNote(IoNoteKind::InterruptRequest, IrqBit(source));
}
inline void IrqClear(IrqSource source) {
    IrqStatus &= static_cast<uint8_t>(~IrqBit(source));
}
inline bool IrqPending(IrqSource source) {
    return IrqStatus & IrqBit(source);
}
inline bool IrqAnyPending() {
    return IrqStatus & IrqServiced;
}

void IrqInstall();
void IrqReset();
inline constexpr StateField IrqStateFields[] = {{"IrqMask", sizeof IrqMask, &IrqMask}};
inline constexpr StateBlock IrqStateBlock{.name = "interrupt controller", .fields = IrqStateFields};

} // namespace tessel
