// The HuC6280 processor: bank table and paging, execution engine, interrupts, state block.
#pragma once
#include <cstdint>

namespace tessel {

// Public processor variables, saved as one 9-byte run with IrqStatus (IO_IRQ.h).
extern int32_t CycleCounter;   // the low 32 bits of CpuCycles, for the counter's older readers
extern uint32_t LastBadOpcode; // the opcode that last stopped the processor with -1
// Cycles at 7.16 MHz since power-on, as reached between runs; never wraps. Inside a run, and in
// an I/O handler, ClockNow (io/Clock.h) is the exact cycle. A run that finds CycleCounter changed
// since the last one moves this count by as much.
extern int64_t CpuCycles;

// Both RAM banks with room behind each for an instruction that runs past the end of its page.
constexpr int32_t CpuBankSize = 8192;
constexpr int32_t CpuBankStride = 8200;
struct TRamBanks {
    uint8_t extra[CpuBankSize];
    uint8_t extraTail[CpuBankStride - CpuBankSize];
    uint8_t work[CpuBankSize];
    uint8_t workTail[CpuBankStride - CpuBankSize];
};
extern TRamBanks RamBanks;
inline constexpr uint8_t (&WorkRam)[CpuBankSize] = RamBanks.work; // bank 248: zero page 0-255, stack 256-511
inline constexpr uint8_t (&ExtraRam)[CpuBankSize] = RamBanks.extra; // bank 247

enum class BankKind : uint8_t { Ram = 0, Rom = 1, Io = 2, Unmapped = 3 };
struct TBank {
    BankKind kind;
    uint8_t* storage; // the bank's first byte, 8200 bytes readable; the open-bus bytes for Io and Unmapped
};
extern TBank BankTable[256];

// Maps a ROM image of `bankCount` 8-KB banks stored at an 8200-byte stride.
void CpuMapRom(uint8_t* storage, uint32_t bankCount);
void CpuReset();
// Runs until the clock has reached `deadline` (whole instructions: the last one may end past
// it); nothing when it has already. 0 when it has, -1 undefined opcode (only when stopping on
// one), -3 unmapped bank selected, CpuStopped when the check below stopped it. A run ends at the
// same instruction, with the same machine, however its caller divides the time into runs.
int32_t CpuRunUntil(int64_t deadline);
// From an I/O handler: the run under way ends once the clock reaches `deadline`, if that is
// earlier than its own (at the end of the current instruction if it has passed already).
void CpuSetDeadline(int64_t deadline);
// Whether an undefined opcode, or SET before an instruction without a T-mode form, stops the
// processor (CpuRunUntil returns -1, the opcode in LastBadOpcode) instead of running as on the console
// (a 2-cycle no-op; the instruction as usual). Off by default; a help when writing programs.
// May be set from any thread.
void CpuSetStopOnUndefined(bool stop);
bool CpuStopsOnUndefined();

// A debugger's look at instructions before they run. While a check is set, CpuRunUntil runs a second
// build of its loop that calls it for the instructions the filter names (by opcode, by logical
// address) and for the first instruction of every interrupt handler; returning true stops the run
// before that instruction (the program counter stays on it). Set only while the processor is
// not running; the filter is read while it runs.
constexpr int32_t CpuStopped = -4;
struct TCpuView {
    uint16_t pc;
    uint8_t a, x, y, s, p;
    const uint8_t* bytes; // the instruction's bytes, from the opcode on
    bool interrupted;     // an interrupt was entered right before this instruction
    int64_t cycle;        // the cycle it starts at (the clock's)
};
struct TCpuCheckFilter {
    // Per opcode: 0 never, 1 always; 2 or 3 when the high byte of the absolute address in the
    // instruction's byte 2 or 3 is marked in operands[0]; 5 or 6 when the zero-page address in
    // its byte 1 or 2 is marked in operands[1].
    uint8_t opcodes[256];
    uint8_t addresses[8192]; // one bit per logical address: every instruction there
    uint8_t operands[2][32]; // one bit per high byte of an absolute address; per zero-page byte
};
using TCpuCheck = bool (*)(const TCpuView& view);
void CpuSetCheck(TCpuCheck check, const TCpuCheckFilter* filter);
// While held, runs are unchecked whatever check is set (frames run ahead are nobody's to watch).
void CpuHoldCheck(bool held);

// The registers between runs (P as composed at the end of the last run).
struct TCpuRegisters {
    uint16_t pc;
    uint8_t a, x, y, s, p;
};
TCpuRegisters CpuGetRegisters();
// Sets the registers; the program counter is resolved through the current paging.
void CpuSetRegisters(const TCpuRegisters& registers);
// The speed: slow (1.79 MHz, each cycle four of the clock's) from power-on until CSH; CSL and
// CSH switch it after their own cycles.
bool CpuIsSlow();
void CpuSetSlow(bool slow);
uint8_t CpuGetMpr(int page);
// The image bank (counted from the image's first bank, behind its header) that bank number
// `bank` shows now, or -1 for the RAM, I/O and unmapped banks.
int CpuImageBank(uint8_t bank);
// 0 normal, 1-5 a block transfer (TIA, TAI, TII, TIN, TDD) suspended between runs.
uint32_t CpuRunState();
// One byte of the logical address space through the ordinary read path (I/O handlers are called).
uint8_t CpuPeek(uint16_t address);

} // namespace tessel
