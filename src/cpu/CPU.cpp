#include "cpu/CPU.h"

namespace tessel {

int32_t CycleCounter = 0;
uint32_t LastBadOpcode = 0;
uint8_t IrqStatus = 0;
uint8_t WorkRam[8192];
uint8_t ExtraRam[8192];

void CpuMapRom(uint8_t*, uint32_t) {}
void CpuReset() { CycleCounter = 0; }

int32_t CpuRun(int32_t budget) {
    CycleCounter += budget & 0x3FF;
    return 0;
}

bool CpuSaveState(TBinaryFile&) { return false; }
bool CpuLoadState(TBinaryFile&) { return false; }

} // namespace tessel
