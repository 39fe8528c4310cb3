// The processor's two blocks of the save-state file (after its tag): the public bytes, and the
// registers, paging, both RAM banks and the suspended transfer. Storage references are written
// as 32-bit values in one fixed reference space and turned back into pointers on load only after
// checking that each lands on the storage its page kind allows.
#pragma once
#include "cpu/CPU_Core.h"
#include "io/IO_IRQ.h"
#include "io/StateBlock.h"

namespace tessel {

inline constexpr StateField CpuPublicFields[] = {
    {"CycleCounter", 4, &CycleCounter},
    {"LastBadOpcode", 4, &LastBadOpcode},
    {"IrqStatus", 1, &IrqStatus},
};
static_assert(sizeof CycleCounter == 4 && sizeof LastBadOpcode == 4 && sizeof IrqStatus == 1);

// Fields without a live place are derived: written by CpuStateEncode, read by CpuStateApply.
inline constexpr StateField CpuStateFields[] = {
    {"PageKinds", 8, PageKinds},
    {"V", 1},      // the working copy of V; rebuilt from P by the next run
    {"Status", 1}, // the working status byte; rebuilt from P by the next run
    {"RunState", 4, &RunState},
    {"PcPageLogical", 4}, // logical start of the page the program counter was last resolved in
    {"PcPageReference", 4},
    {"PcReference", 4}, // the next instruction byte
    {"A", 1, &Cpu.a},
    {"X", 1, &Cpu.x},
    {"Y", 1, &Cpu.y},
    {"S", 1, &Cpu.s},
    {"P", 1, &Cpu.p},
    {"Mpr", 8, Mpr},
    {"ExtraRam", CpuBankSize, RamBanks.extra},
    {"ExtraRamSpare", 1},
    {"WorkRam", CpuBankSize, RamBanks.work},
    {"WorkRamSpare", 1},
    {"PageBases", 32},
    {"RomBaseAtSave", 4},
    {"RamBaseAtSave", 4},
    {"BlockRemaining", 4, &BlockRemaining},
    {"BlockSource", 4, &BlockSource},
    {"BlockDest", 4, &BlockDest},
    {"PageCountdown", 4},
};
static_assert(sizeof(BankKind) == 1 && sizeof RunState == 4 && sizeof BlockRemaining == 4 &&
              sizeof BlockSource == 4 && sizeof BlockDest == 4);

void CpuStateEncode(uint8_t* block);
bool CpuStateCheck(const uint8_t* block);
void CpuStateApply(const uint8_t* block);

inline constexpr StateBlock CpuPublicBlock{.name = "processor counters", .fields = CpuPublicFields};
inline constexpr StateBlock CpuStateBlock{.name = "processor",
                                          .fields = CpuStateFields,
                                          .encode = CpuStateEncode,
                                          .check = CpuStateCheck,
                                          .apply = CpuStateApply};
static_assert(StateBlockSize(CpuPublicBlock) == 9 && StateBlockSize(CpuStateBlock) == 16481);

// The speed (CpuSpeedShift: 0 high, 2 slow), in the files that have this block. Loading the block
// above sets the high speed, where every program is once it has started; this one, loaded after
// it, says otherwise.
inline constexpr StateField CpuTimingFields[] = {{"SpeedShift", 1, &CpuSpeedShift}};
static_assert(sizeof CpuSpeedShift == 1);
bool CpuTimingCheck(const uint8_t* block);
inline constexpr StateBlock CpuTimingBlock{
    .name = "processor timing", .fields = CpuTimingFields, .check = CpuTimingCheck};

} // namespace tessel
