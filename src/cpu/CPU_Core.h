// The processor's internal state shared by its units: paging, the stored registers between runs,
// the access paths and the suspended block transfer.
#pragma once
#include "cpu/CPU.h"
#include "io/IO.h"
#include "io/IO_IRQ.h"

#include <atomic>
#include <cstdint>

#if defined(_MSC_VER)
#define TESSEL_INLINE __forceinline
#else
#define TESSEL_INLINE inline __attribute__((always_inline))
#endif

namespace tessel {

// Status bits.
constexpr uint8_t FlagC = 0x01, FlagZ = 0x02, FlagI = 0x04, FlagD = 0x08, FlagB = 0x10, FlagT = 0x20,
                  FlagV = 0x40, FlagN = 0x80;

// What a fetch or direct read sees in a page that has no storage: $FF, with room for an
// instruction running past its end.
extern uint8_t OpenBus[CpuBankStride];

// Paging: MPR0-7 and the view derived from them. PageBases[p] is the first byte of the bank page p
// shows, so an address of page p is at PageBases[p][address AND $1FFF]; the state block stores
// it as that storage's reference minus p x 8192.
extern uint8_t Mpr[8];
extern BankKind PageKinds[8];
extern uint8_t* PageBases[8];

// The mapped ROM image (a safe one-bank image when there is none).
extern uint8_t* RomStorage;
extern uint32_t RomBankCount;

// The registers between runs. The program counter is its page's storage and logical start and
// the offset in that page; once the offset passes 8191 (or wraps below 0) it has left the page.
struct TCpuStored {
    uint8_t a, x, y, s, p;
    uint8_t* page;    // storage of the page the program counter was last resolved in
    uint32_t offset;  // program counter minus that page's logical start; beyond 8191 it has left the page
    uint16_t logical; // logical start of that page
};
extern TCpuStored Cpu;

// The count the state block keeps for the program counter's page: $9FFF minus the offset, so
// that bits 13-14 turn on once the program counter has left its page.
constexpr uint32_t PageCountdown(uint32_t offset) {
    return (0x9FFFu - offset) & 0xFFFF;
}

// Read only when an undefined opcode or SET without a T-mode form is met.
extern std::atomic<bool> StopOnUndefined;

// A block transfer in progress (RunState 1-5).
enum : uint32_t { RunNormal = 0, RunTia = 1, RunTai = 2, RunTii = 3, RunTin = 4, RunTdd = 5 };
extern uint32_t RunState;
extern uint32_t BlockSource, BlockDest, BlockRemaining;

// Points page 0-7 at a bank; false (page unchanged, MPR set) when the bank is Unmapped.
bool CpuSetPage(int page, uint8_t bank);

// An instruction that starts past this offset may run past the end of its page (SET included).
constexpr uint32_t RunOnStart = CpuBankSize - 8;
// Makes the 8 bytes after the end of the program counter's page (`bank`, at logical `start`)
// hold what an instruction running past its end reads: between two ROM pages the bank's trailing
// copy; otherwise the first bytes of the following page as mapped now ($FF for the hardware page).
void PrepareRunOn(uint8_t* bank, uint16_t start);

// How a run goes on, by RunState: entries 1-5 move the bytes of the suspended transfer of that
// kind within the budget and return the budget left, with RunState 0 once it has finished;
// entry 0 (nothing suspended) returns the budget as it is and the run goes on to dispatch.
using TRunVariant = int32_t (*)(int32_t budget);
extern const TRunVariant RunVariants[6];

// A write to a ROM page: on a card above 1 MB, offsets $1FF0-$1FF3 select the window of
// banks $40-$7F.
void CpuRomWrite(uint16_t address);
// After a state load: the window is taken from a page that shows one (else the first).
void CpuRecoverRomWindow();

// The run's clock. Inside a run the instruction under way ends at cycle `end - budget`, the run
// loop keeping `budget` in a register; before an I/O handler is called the budget and the cycles of
// the instruction after the access are published here, so that the handler sees the cycle of its
// access (ClockNow), may stretch the access (ClockStall) or bring the run's end forward
// (CpuSetDeadline); the budget is taken back after the call. The run's stretch ends when the
// budget goes below 0, at the caller's deadline or earlier.
struct TRunClock {
    int64_t end;      // the stretch's last cycle: an instruction ending after it ends the stretch
    int64_t deadline; // the caller's, or earlier when a handler brought it forward
    int32_t budget;   // as published for a handler
    int32_t after;    // the cycles of the instruction after the access being served
    uint8_t requests; // IrqStatus before the handler: a request it raises ends the stretch
    bool running;
};
extern TRunClock RunClock;

// The speed: 0 fast (7.16 MHz), SlowShift slow (1.79 MHz, a processor cycle four of the clock's).
constexpr uint8_t SlowShift = 2;
extern uint8_t CpuSpeedShift;
// A run's result inside the processor: the speed has switched, the run goes on in the other build.
constexpr int32_t SpeedSwitched = -5;

// CpuCycles between runs, moved first by as much as CycleCounter was changed from outside (a
// state loaded, a test).
int64_t CpuCyclesNow();

// An access to the video controller or colour encoder ports takes a cycle more.
TESSEL_INLINE int32_t WaitState(uint16_t address) {
    return (address & 0x1FFF) < 0x800 ? 1 << CpuSpeedShift : 0;
}

// The budget as the caller stored it, less the wait state.
TESSEL_INLINE void Publish(uint16_t address, int32_t after) {
    RunClock.budget -= WaitState(address);
    RunClock.after = after;
    RunClock.requests = IrqStatus;
}

// A request a handler raised is taken at the end of the instruction: the stretch ends there, and
// the next one starts with a look at the requests.
TESSEL_INLINE int32_t TakeBudget() {
    int32_t budget = RunClock.budget;
    if (IrqStatus & ~RunClock.requests & IrqServiced) [[unlikely]] {
        RunClock.end -= int64_t{budget} + 1;
        budget = -1;
    }
    return budget;
}

// IoWrite's body, inline where a loop calls it for every byte (the block transfers).
TESSEL_INLINE void IoWriteInline(uint16_t address, uint8_t value, int32_t after) {
    Publish(address, after);
    IoPage.write[address & 0x1FFF](value);
    RunClock.budget = TakeBudget();
}

// A handler call at an access `after` cycles before the end of the instruction, the caller's
// budget stored in RunClock.budget before and taken back after (the run loop keeps it in a
// register the call leaves alone). Out of line: the run loop's registers stay its own.
uint8_t IoRead(uint16_t address, int32_t after);
void IoWrite(uint16_t address, uint8_t value, int32_t after);

// Ordinary read and write through the page kind, an I/O access as above, `counter` the budget
// kept in step; `at` and `got` are scratch variables (uint16_t, uint8_t) of the caller's. The
// read is an expression.
#define CPU_READ(address, counter, after, at, got)                                                           \
    ((at) = (address),                                                                                       \
     PageKinds[(at) >> 13] == BankKind::Io                                                                   \
         ? (RunClock.budget = (counter), (got) = IoRead((at), (after)), (counter) = RunClock.budget, (got))  \
         : PageBases[(at) >> 13][(at)&0x1FFF])
#define CPU_IO_WRITE(address, value, counter, after)                                                         \
    (RunClock.budget = (counter), IoWrite((address), (value), (after)), (counter) = RunClock.budget)
#define CPU_WRITE(address, value, counter, after)                                                            \
    do {                                                                                                     \
        uint16_t to_ = (address);                                                                            \
        uint8_t value_ = (value);                                                                            \
        BankKind kind_ = PageKinds[to_ >> 13];                                                               \
        if (kind_ == BankKind::Ram)                                                                          \
            PageBases[to_ >> 13][to_ & 0x1FFF] = value_;                                                     \
        else if (kind_ == BankKind::Io)                                                                      \
            CPU_IO_WRITE(to_, value_, (counter), (after));                                                   \
        else if (kind_ == BankKind::Rom)                                                                     \
            CpuRomWrite(to_);                                                                                \
    } while (0)

// Direct storage read: storage through the page, whatever its kind.
TESSEL_INLINE uint8_t ReadDirect(uint16_t address) {
    return PageBases[address >> 13][address & 0x1FFF];
}

} // namespace tessel
