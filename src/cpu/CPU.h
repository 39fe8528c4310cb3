// The HuC6280 processor: bank table and paging, execution engine, interrupts, state block.
#pragma once
#include <cstdint>

namespace tessel {

class TBinaryFile;

// Public processor variables, saved as one 9-byte run.
extern int32_t CycleCounter;   // cycles since reset; wraps, only differences are used
extern uint32_t LastBadOpcode; // the opcode that last stopped the processor with -1
extern uint8_t IrqStatus;      // pending requests: bit 1 video (IRQ1), bit 2 timer

extern uint8_t WorkRam[8192];  // bank 248: zero page at 0-255, stack at 256-511
extern uint8_t ExtraRam[8192]; // bank 247

// Maps a ROM image of `bankCount` 8-KB banks stored at an 8200-byte stride.
void CpuMapRom(uint8_t* storage, uint32_t bankCount);
void CpuReset();
// Runs (budget AND $3FF) cycles: 0 when used up, -1 undefined opcode, -3 unmapped bank selected.
int32_t CpuRun(int32_t budget);
bool CpuSaveState(TBinaryFile& file);
bool CpuLoadState(TBinaryFile& file);

} // namespace tessel
