// The debugger's core: breakpoints, stepping and the stop they cause. It watches the processor
// through the processor's check (CpuSetCheck), which is set only while a breakpoint is enabled or
// a step is under way, so a machine without them runs the unchecked loop at full speed.
// Everything here is called on the thread that owns the paused machine; the check itself runs on
// the thread that runs it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

enum class BreakKind : uint8_t {
    Execute,   // an instruction at a logical address, optionally only while a bank is mapped there
    Read,      // a read of a range, in the logical space or in work RAM
    Write,     // a write of such a range
    Port,      // any access to a range of the hardware page ($0000-$1FFF)
    Interrupt, // entry into an interrupt handler
    Undefined, // an undefined opcode
};

enum class MemorySpace : uint8_t {
    Logical, // logical addresses; zero-page and stack accesses count at $2000-$21FF
    WorkRam, // offsets $0000-$1FFF of work RAM, however it is reached
};

struct TBreakpoint {
    BreakKind kind = BreakKind::Execute;
    MemorySpace space = MemorySpace::Logical; // Read and Write
    uint16_t first = 0, last = 0;             // the address, or the inclusive range
    int bank = -1;                            // Execute: the bank that must be mapped; -1 any
    bool enabled = true;
    // Of the meetings that count (those where its condition, below, holds), the ones that stop:
    // 0 every one; N from the Nth on; with everyNth, every Nth.
    uint32_t hits = 0;
    bool everyNth = false;
};

enum class StopReason : uint8_t { None, Breakpoint, Step };

struct TDebugStop {
    StopReason reason = StopReason::None;
    int breakpoint = -1;  // index of the breakpoint that was hit
    uint16_t pc = 0;      // the instruction the machine stopped before
    uint16_t address = 0; // Read, Write, Port: the address met (logical, work RAM or port offset)
    int value = -1;       // Write: the byte a store will write, when known before it runs
    uint32_t count = 0;   // stops so far, so that a stop can be told from an older one
};

// Breakpoints. Indexes stay valid until a breakpoint is removed. A condition is an expression
// (Expression.h): a meeting counts only where it is not 0; empty for always. A breakpoint whose
// condition does not compile (with the symbols set below) is not added: -1, and `error` says why.
int DebugAddBreakpoint(const TBreakpoint& breakpoint, const std::string& condition = {},
                       std::string* error = nullptr);
const std::string& DebugBreakpointCondition(int index);
void DebugRemoveBreakpoint(int index);
void DebugEnableBreakpoint(int index, bool enabled);
void DebugClearBreakpoints();
const std::vector<TBreakpoint>& DebugBreakpoints();
// How many meetings of a breakpoint have counted (its condition held) since it was added.
uint32_t DebugHitCount(int index);
// Every breakpoint's count, to be put back after a run that should not have counted (a replay).
std::vector<uint32_t> DebugHitCounts();
void DebugSetHitCounts(const std::vector<uint32_t>& counts);
// While suspended the breakpoints stay as they are but none is looked at (a replay).
void DebugSuspendBreakpoints(bool suspended);
// "N" or "%N" (N from 1): the hit count rule of a breakpoint; false for anything else.
bool ParseHitCount(std::string_view text, uint32_t& hits, bool& everyNth);

// The calls and interrupts actually taken, outermost first, while tracking is on (a debugger
// attached), since the machine was last replaced (PceTimeline: a ROM or state loaded, a reset).
// Off, the processor runs without looking at calls at all.
struct TCallFrame {
    uint16_t entry;    // the subroutine's or handler's first instruction
    uint16_t call;     // the JSR, BSR or BRK that made it; for an interrupt, where it came
    uint16_t returnTo; // where it returns to
    uint8_t stack;     // the stack pointer before the call: the frame ends when it is back
    bool interrupt;
    bool operator==(const TCallFrame&) const = default;
};
constexpr size_t CallStackMax = 256; // deeper calls forget the outermost
void DebugTrackCalls(bool on);
bool DebugTrackingCalls();
std::vector<TCallFrame> DebugCallStack();
size_t DebugCallDepth();
// The calls as they were at another moment (a snapshot taken up again).
void DebugSetCallStack(const std::vector<TCallFrame>& frames);
// Stepping from where the machine stands: the next run stops again after one instruction
// (into), after a call returns (over; other instructions as into), after the current
// subroutine or interrupt handler returns (out), or at an address (run to cursor).
void DebugStepInto();
void DebugStepOver();
void DebugStepOut();
void DebugRunTo(uint16_t pc);
// Stops before the first instruction that starts at or after a cycle of the clock.
void DebugRunToCycle(int64_t cycle);
void DebugCancelStep();

// Why the last run stopped; cleared when the next run starts to move.
const TDebugStop& DebugLastStop();
// The machine was replaced (a ROM or a state loaded): nothing stands at a stop any more, and a
// breakpoint on the first instruction run stops there.
void DebugForgetStop();
// The machine stands before the instruction at the program counter as after a stop (it was
// taken back there): going on runs that instruction before any breakpoint is looked at.
void DebugStandHere();

// The names the trace uses (and the windows); null for none. The table must outlive its use.
class TSymbolTable;
void DebugSetSymbols(const TSymbolTable* symbols);
const TSymbolTable* DebugSymbols();

struct TCpuView;
// The logical address an instruction about to run names in memory for its operand (the
// absolute and indirect modes, the pointer as the zero page holds it now), or -1 for the modes
// that name only a zero-page byte, or none.
int DebugOperandAddress(const TCpuView& view);
// Called with every instruction about to run (after the breakpoints let it); null for none.
using TInstructionObserver = void (*)(const TCpuView& view, void* context);
void DebugObserveInstructions(TInstructionObserver observer, void* context);

// The trace: while a file is open, every instruction run writes its line (see Trace.h).
bool DebugStartTrace(const std::string& fileName, std::string& error);
void DebugStopTrace();
bool DebugTracing();

// The breakpoints of a ROM, as text: one a line. Loading is outside input: a malformed file
// is refused with a message naming the file and the line, and the breakpoints stay as they were.
bool DebugSaveBreakpoints(const std::string& fileName);
bool DebugLoadBreakpoints(const std::string& fileName, std::string& error);
std::string BreakpointText(const TBreakpoint& breakpoint, const std::string& condition = {});
bool ParseBreakpoint(const std::string& text, TBreakpoint& breakpoint, std::string* condition = nullptr);
constexpr size_t BreakpointFileMaxLines = 4096;
constexpr size_t BreakpointLineMaxBytes = 200;
// The lines of a breakpoint file; on failure `read` is empty and `error` says "FILE:LINE: what".
// `conditions`, when given, receives each one's condition (empty for none).
bool ParseBreakpointFile(std::string_view text, const std::string& fileName, std::vector<TBreakpoint>& read,
                         std::string& error, std::vector<std::string>* conditions = nullptr);

} // namespace tessel
