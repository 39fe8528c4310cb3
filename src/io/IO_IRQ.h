// The interrupt controller: the disable mask at $1402 and the programs' view of the pending
// requests (IrqStatus, the processor's) at $1403. Devices consult the mask when they raise a
// request; the processor never does.
#pragma once
#include <cstdint>

namespace tessel {

class TBinaryFile;

extern uint8_t
    IrqMask; // bit 1 disables the video request, bit 2 the timer request; its byte is the state block

void IrqInstall();
void IrqReset();
bool IrqSaveState(TBinaryFile& file);
bool IrqLoadState(TBinaryFile& file);

} // namespace tessel
