#include "debug/Debugger.h"

#include "cpu/CPU.h"
#include "cpu/CPU_Disasm.h"
#include "cpu/CPU_Opcodes.h"
#include "debug/Expression.h"
#include "debug/Symbols.h"
#include "debug/Trace.h"
#include "emulation/BinaryFile.h"
#include "emulation/PCE.h"
#include "emulation/RunAhead.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tessel {

namespace {

constexpr uint8_t WorkRamBank = 0xF8, IoBank = 0xFF;

enum class Step : uint8_t { None, Into, Over, Out, To, Cycle };

// A breakpoint's condition as compiled, and the meetings that counted.
struct TBreakCount {
    std::string text;
    TExpression condition;
    uint32_t hits = 0;
};

struct TDebugState {
    std::vector<TBreakpoint> breakpoints;
    std::vector<TBreakCount> counts; // one per breakpoint
    // Derived when the breakpoints change: what the processor shows the check (one bit per
    // logical address with an Execute breakpoint, the opcodes that may meet a breakpoint), and
    // whether any of the other kinds is enabled.
    TCpuCheckFilter filter{};
    bool memory = false, interrupt = false, undefined = false;
    // The same for the Read, Write and Port kinds, so that most accesses cost one bit test:
    // logical addresses read and written, work RAM offsets read and written, hardware-page offsets.
    std::array<uint8_t, 8192> logicalRead{}, logicalWrite{};
    std::array<uint8_t, 1024> ramRead{}, ramWrite{}, port{};
    bool banked = false; // a work RAM or port breakpoint: logical accesses need their bank

    Step step = Step::None;
    uint16_t target = 0;       // Over, To: where to stop
    int64_t targetCycle = 0;   // Cycle: the clock's cycle to stop at or after
    uint8_t stackMark = 0;     // Over: the stack pointer to come back to; Out: the frame to leave
    bool lastReturned = false; // the instruction before this one was a return

    // The instruction a run stopped before runs without a second look when the run goes on.
    bool skip = false;
    uint16_t skipPc = 0;

    TDebugStop stop;

    const TSymbolTable* symbols = nullptr;
    TTraceFile trace;

    bool suspended = false;
    TInstructionObserver observer = nullptr;
    void* observerContext = nullptr;

    bool tracking = false;
    std::array<TCallFrame, CallStackMax> frames{};
    size_t depth = 0;
    uint32_t timeline = 0; // PceTimeline() of the machine the frames were taken on
};

TDebugState State;

// Where an access lands: its logical address, its work RAM offset, its hardware-page offset
// (-1 where it has none).
struct TWhere {
    int logical = -1, ram = -1, port = -1;
};

TWhere AtLogical(uint16_t address) {
    TWhere where;
    where.logical = address;
    if (!State.banked) return where;
    uint8_t bank = CpuGetMpr(address >> 13);
    if (bank == WorkRamBank) where.ram = address & 0x1FFF;
    if (bank == IoBank) where.port = address & 0x1FFF;
    return where;
}

// Zero-page and stack accesses reach work RAM whatever MPR1 selects.
TWhere AtWorkRam(unsigned offset) {
    TWhere where;
    where.logical = 0x2000 + static_cast<int>(offset);
    where.ram = static_cast<int>(offset);
    return where;
}

TWhere AtPort(unsigned offset) {
    TWhere where;
    where.port = static_cast<int>(offset);
    return where;
}

bool InRange(int value, const TBreakpoint& b) {
    return value >= b.first && value <= b.last;
}

// Whether a breakpoint met stops: its condition holds and its hit count is reached.
bool Counts(size_t index, const TCpuView& view) {
    const TBreakpoint& b = State.breakpoints[index];
    TBreakCount& count = State.counts[index];
    if (!count.condition.Empty() &&
        count.condition.Evaluate({view.pc, view.a, view.x, view.y, view.s, view.p}) == 0)
        return false;
    ++count.hits;
    return b.hits == 0 || (b.everyNth ? count.hits % b.hits == 0 : count.hits >= b.hits);
}

// The first enabled Read, Write or Port breakpoint the access meets, or -1.
int Matching(const TWhere& where, bool write, const TCpuView& view) {
    for (size_t i = 0; i < State.breakpoints.size(); ++i) {
        const TBreakpoint& b = State.breakpoints[i];
        if (!b.enabled) continue;
        bool hit = false;
        if (b.kind == BreakKind::Port) {
            hit = where.port >= 0 && InRange(where.port, b);
        } else if ((b.kind == BreakKind::Write) == write &&
                   (b.kind == BreakKind::Read || b.kind == BreakKind::Write)) {
            int value = b.space == MemorySpace::Logical ? where.logical : where.ram;
            hit = value >= 0 && InRange(value, b);
        }
        if (hit && Counts(i, view)) return static_cast<int>(i);
    }
    return -1;
}

template <size_t N> bool Bit(const std::array<uint8_t, N>& map, int index) {
    return map[static_cast<size_t>(index) >> 3] >> (index & 7) & 1;
}

template <size_t N> void SetBits(std::array<uint8_t, N>& map, unsigned first, unsigned last) {
    for (unsigned i = first; i <= last; ++i)
        map[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
}

bool MayMatch(const TWhere& at, bool write) {
    return (at.logical >= 0 && Bit(write ? State.logicalWrite : State.logicalRead, at.logical)) ||
           (at.ram >= 0 && Bit(write ? State.ramWrite : State.ramRead, at.ram)) ||
           (at.port >= 0 && Bit(State.port, at.port));
}

struct TAccessCheck {
    explicit TAccessCheck(const TCpuView& checked) : view(checked) {}
    const TCpuView& view;
    int breakpoint = -1;
    TWhere where;

    bool Access(const TWhere& at, bool write) {
        if (breakpoint >= 0) return true;
        if (!MayMatch(at, write)) return false;
        breakpoint = Matching(at, write, view);
        if (breakpoint >= 0) where = at;
        return breakpoint >= 0;
    }
    // The operand's place for the modes that have one in memory; false for the others.
    bool Operand(Mode mode, TWhere& at) {
        const uint8_t* b = view.bytes;
        switch (mode) {
        case Mode::Zp:
        case Mode::ZpRel: at = AtWorkRam(b[1]); return true;
        case Mode::ZpX: at = AtWorkRam(static_cast<uint8_t>(b[1] + view.x)); return true;
        case Mode::ZpY: at = AtWorkRam(static_cast<uint8_t>(b[1] + view.y)); return true;
        case Mode::ImmZp: at = AtWorkRam(b[2]); return true;
        case Mode::ImmZpX: at = AtWorkRam(static_cast<uint8_t>(b[2] + view.x)); return true;
        case Mode::ZpInd:
        case Mode::ZpIndY:
        case Mode::ZpXInd: {
            // The pointer's two bytes are read from the zero page first.
            auto zp = static_cast<uint8_t>(mode == Mode::ZpXInd ? b[1] + view.x : b[1]);
            Access(AtWorkRam(zp), false);
            Access(AtWorkRam(static_cast<uint8_t>(zp + 1)), false);
        }
            [[fallthrough]];
        default: {
            int address = DebugOperandAddress(view);
            if (address < 0) return false;
            at = AtLogical(static_cast<uint16_t>(address));
            return true;
        }
        }
    }
    void Stack(int count, bool push) {
        for (int i = 0; i < count; ++i) {
            uint8_t s = static_cast<uint8_t>(push ? view.s - i : view.s + 1 + i);
            Access(AtWorkRam(0x100u + s), push);
        }
    }
    void Block(const char* name) {
        const uint8_t* b = view.bytes;
        uint16_t source = static_cast<uint16_t>(b[1] | b[2] << 8);
        uint16_t dest = static_cast<uint16_t>(b[3] | b[4] << 8);
        uint32_t length = static_cast<uint32_t>(b[5] | b[6] << 8);
        if (length == 0) length = 65536;
        std::string_view kind(name);
        for (uint32_t i = 0; i < length && breakpoint < 0; ++i) {
            int step = static_cast<int>(i);
            uint16_t from = static_cast<uint16_t>(kind == "TDD"   ? source - step
                                                  : kind == "TAI" ? source + (step & 1)
                                                                  : source + step);
            uint16_t to = static_cast<uint16_t>(kind == "TDD"   ? dest - step
                                                : kind == "TIN" ? dest
                                                : kind == "TIA" ? dest + (step & 1)
                                                                : dest + step);
            Access(AtLogical(from), false);
            Access(AtLogical(to), true);
        }
    }
    void Run() {
        const TOpcode& op = OpcodeTable[view.bytes[0]];
        const char* name = op.name;
        TWhere at;
        switch (op.form) {
        case Form::Read:
        case Form::Tst:
        case Form::Bbr:
        case Form::Bbs:
            if (Operand(op.mode, at)) Access(at, false);
            break;
        case Form::Store:
            if (Operand(op.mode, at)) Access(at, true);
            break;
        case Form::Rmw:
        case Form::Rmb:
        case Form::Smb:
            if (Operand(op.mode, at)) Access(at, false) || Access(at, true);
            break;
        case Form::Jmp:
            if (op.mode != Mode::Abs) {
                uint16_t word = static_cast<uint16_t>(view.bytes[1] | view.bytes[2] << 8);
                if (op.mode == Mode::AbsXInd) word = static_cast<uint16_t>(word + view.x);
                Access(AtLogical(word), false) || Access(AtLogical(static_cast<uint16_t>(word + 1)), false);
            }
            break;
        case Form::Call: Stack(name[1] == 'R' ? 3 : 2, true); break; // BRK pushes the status too
        case Form::Return: Stack(name[2] == 'I' ? 3 : 2, false); break;
        case Form::Impl:
            if (name[0] == 'P' && (name[1] == 'H' || name[1] == 'L')) Stack(1, name[1] == 'H');
            break;
        case Form::Port: Access(AtPort(name[2] == '0' ? 0 : name[2] == '1' ? 2 : 3), true); break;
        case Form::Block: Block(name); break;
        default: break;
        }
    }
};

// The byte a store writes, known before it runs.
int StoredValue(const TCpuView& view) {
    const TOpcode& op = OpcodeTable[view.bytes[0]];
    if (op.form != Form::Store) return -1;
    switch (op.name[2]) {
    case 'A': return view.a;
    case 'X': return view.x;
    case 'Y': return view.y;
    default: return 0; // STZ
    }
}

// Steps, the trace and an observer look at every instruction.
bool EveryInstruction() {
    return State.step != Step::None || State.trace.IsOpen() || State.observer;
}

void Refresh();

bool Stop(const TCpuView& view, StopReason reason, int breakpoint) {
    State.stop = TDebugStop{reason, breakpoint, view.pc, 0, -1, State.stop.count + 1};
    State.step = Step::None;
    State.skip = true;
    State.skipPc = view.pc;
    Refresh(); // takes effect from the next run
    return true;
}

bool StepReached(const TCpuView& view) {
    switch (State.step) {
    case Step::Into: return true;
    case Step::Over: return view.pc == State.target && view.s == State.stackMark;
    case Step::Out: return State.lastReturned && static_cast<int8_t>(view.s - State.stackMark) > 0;
    case Step::To: return view.pc == State.target;
    case Step::Cycle: return view.cycle >= State.targetCycle;
    default: return false;
    }
}

// The first enabled breakpoint of a kind that `meets` accepts and that counts, or -1.
template <class Meets> int FirstOf(BreakKind kind, const TCpuView& view, Meets meets) {
    for (size_t i = 0; i < State.breakpoints.size(); ++i) {
        const TBreakpoint& b = State.breakpoints[i];
        if (b.enabled && b.kind == kind && meets(b) && Counts(i, view)) return static_cast<int>(i);
    }
    return -1;
}

// A ROM loaded, a reset or a state loaded since the frames were taken: they are another
// machine's, and the calls start afresh.
void ForgetOtherTimeline() {
    if (State.timeline == PceTimeline()) return;
    State.timeline = PceTimeline();
    State.depth = 0;
}

void PushFrame(const TCallFrame& frame) {
    if (State.depth == CallStackMax) {
        std::copy(State.frames.begin() + 1, State.frames.end(), State.frames.begin());
        --State.depth;
    }
    State.frames[State.depth++] = frame;
}

// An interrupt has pushed the program counter and the status: the handler's frame begins.
void EnterInterrupt(const TCpuView& view) {
    auto pushed = [&](int i) { return WorkRam[0x100 + static_cast<uint8_t>(view.s + i)]; };
    auto returnTo = static_cast<uint16_t>(pushed(2) | pushed(3) << 8);
    PushFrame({view.pc, returnTo, returnTo, static_cast<uint8_t>(view.s + 3), true});
}

// A call about to run opens a frame; a return about to run closes those it leaves.
void TrackCall(const TCpuView& view, const TOpcode& op) {
    const uint8_t* b = view.bytes;
    if (op.form == Form::Call) {
        auto next = static_cast<uint16_t>(view.pc + op.length);
        uint16_t entry = op.mode == Mode::Rel ? static_cast<uint16_t>(next + static_cast<int8_t>(b[1]))
                         : op.mode == Mode::Abs
                             ? static_cast<uint16_t>(b[1] | b[2] << 8)
                             : static_cast<uint16_t>(CpuReadStorage(0xFFF6) | CpuReadStorage(0xFFF7) << 8);
        PushFrame({entry, view.pc, next, view.s, false});
    } else if (op.form == Form::Return) {
        auto after = static_cast<uint8_t>(view.s + (op.name[2] == 'I' ? 3 : 2));
        while (State.depth > 0 && State.frames[State.depth - 1].stack <= after)
            --State.depth;
    }
}

bool Check(const TCpuView& view) {
    const TOpcode& op = OpcodeTable[view.bytes[0]];
    bool skip = State.skip && view.pc == State.skipPc;
    State.skip = false;
    if (State.tracking) ForgetOtherTimeline();
    if (!skip) {
        State.stop.reason = StopReason::None;
        if (view.interrupted && State.tracking) EnterInterrupt(view);
        int hit = -1;
        if (view.interrupted && State.interrupt)
            hit = FirstOf(BreakKind::Interrupt, view, [](auto&) { return true; });
        if (hit < 0 && State.undefined && op.form == Form::Undefined)
            hit = FirstOf(BreakKind::Undefined, view, [](auto&) { return true; });
        if (hit < 0 && (State.filter.addresses[view.pc >> 3] >> (view.pc & 7) & 1))
            hit = FirstOf(BreakKind::Execute, view, [&](const TBreakpoint& b) {
                return b.first == view.pc && (b.bank < 0 || CpuGetMpr(view.pc >> 13) == b.bank);
            });
        if (hit >= 0) return Stop(view, StopReason::Breakpoint, hit);
        if (State.memory) {
            TAccessCheck access(view);
            access.Run();
            if (access.breakpoint >= 0) {
                const TBreakpoint& b = State.breakpoints[static_cast<size_t>(access.breakpoint)];
                int address = b.kind == BreakKind::Port         ? access.where.port
                              : b.space == MemorySpace::Logical ? access.where.logical
                                                                : access.where.ram;
                Stop(view, StopReason::Breakpoint, access.breakpoint);
                State.stop.address = static_cast<uint16_t>(address);
                State.stop.value = StoredValue(view);
                return true;
            }
        }
        if (StepReached(view)) return Stop(view, StopReason::Step, -1);
    }
    State.lastReturned = op.form == Form::Return;
    if (State.observer) State.observer(view, State.observerContext); // at the depth before the call
    if (State.tracking) TrackCall(view, op);
    if (State.trace.IsOpen()) State.trace.Write(view, State.symbols);
    return false;
}

// What an instruction may touch, and what a breakpoint may be met by, in the same terms: the
// zero page, the stack, any logical address, the ports ST0-ST2 write.
// TouchesAbsolute: one logical address given whole in the instruction (the processor can tell
// from its high byte whether it may meet a breakpoint); TouchesZeroPageByte: one zero-page byte
// given in the instruction (told from the byte itself).
enum : uint8_t {
    TouchesZeroPage = 1,
    TouchesStack = 2,
    TouchesLogical = 4,
    TouchesPorts = 8,
    TouchesAbsolute = 16,
    TouchesZeroPageByte = 32
};

uint8_t Touches(const TOpcode& op) {
    switch (op.form) {
    case Form::Read:
    case Form::Store:
    case Form::Rmw:
    case Form::Tst:
    case Form::Bbr:
    case Form::Bbs:
    case Form::Rmb:
    case Form::Smb:
        switch (op.mode) {
        case Mode::Zp:
        case Mode::ZpRel:
        case Mode::ImmZp: return TouchesZeroPageByte;
        case Mode::ZpX:
        case Mode::ZpY:
        case Mode::ImmZpX: return TouchesZeroPage;
        case Mode::ZpInd:
        case Mode::ZpXInd:
        case Mode::ZpIndY: return TouchesZeroPage | TouchesLogical;
        case Mode::Abs:
        case Mode::AbsX:
        case Mode::AbsY:
        case Mode::ImmAbs:
        case Mode::ImmAbsX: return TouchesAbsolute;
        default: return 0;
        }
    case Form::Jmp: return op.mode == Mode::Abs ? 0 : TouchesLogical;
    case Form::Call:
    case Form::Return: return TouchesStack;
    case Form::Impl: return op.name[0] == 'P' && (op.name[1] == 'H' || op.name[1] == 'L') ? TouchesStack : 0;
    case Form::Port: return TouchesPorts;
    case Form::Block: return TouchesLogical;
    default: return 0;
    }
}

uint8_t MetBy(const TBreakpoint& b) {
    auto overlaps = [&](unsigned first, unsigned last) { return b.first <= last && b.last >= first; };
    if (b.kind == BreakKind::Port)
        return TouchesLogical | TouchesAbsolute | (overlaps(0, 0) || overlaps(2, 3) ? TouchesPorts : 0);
    unsigned base = b.space == MemorySpace::Logical ? 0x2000 : 0;
    return TouchesLogical | TouchesAbsolute |
           (overlaps(base, base + 0xFF) ? TouchesZeroPage | TouchesZeroPageByte : 0) |
           (overlaps(base + 0x100, base + 0x1FF) ? TouchesStack : 0);
}

void Refresh() {
    std::fill(std::begin(State.filter.addresses), std::end(State.filter.addresses), 0);
    State.logicalRead.fill(0);
    State.logicalWrite.fill(0);
    State.ramRead.fill(0);
    State.ramWrite.fill(0);
    State.port.fill(0);
    State.memory = State.interrupt = State.undefined = State.banked = false;
    bool any = false;
    for (const TBreakpoint& b : State.breakpoints) {
        if (!b.enabled || State.suspended) continue;
        any = true;
        switch (b.kind) {
        case BreakKind::Execute:
            State.filter.addresses[b.first >> 3] |= static_cast<uint8_t>(1 << (b.first & 7));
            break;
        case BreakKind::Interrupt: State.interrupt = true; break;
        case BreakKind::Undefined: State.undefined = true; break;
        case BreakKind::Port:
            SetBits(State.port, b.first, b.last);
            State.memory = State.banked = true;
            break;
        case BreakKind::Read:
        case BreakKind::Write: {
            bool write = b.kind == BreakKind::Write;
            if (b.space == MemorySpace::Logical)
                SetBits(write ? State.logicalWrite : State.logicalRead, b.first, b.last);
            else
                SetBits(write ? State.ramWrite : State.ramRead, b.first, b.last);
            State.memory = true;
            State.banked = State.banked || b.space == MemorySpace::WorkRam;
        } break;
        }
    }
    // The high bytes an absolute access may have to meet a breakpoint: those of the logical
    // ranges, and one below for an index carrying into the next; any, for work RAM and ports,
    // which every page can show.
    uint8_t met = 0;
    auto& highBytes = State.filter.operands[0];
    auto& zeroPage = State.filter.operands[1];
    std::fill(std::begin(highBytes), std::end(highBytes), 0);
    std::fill(std::begin(zeroPage), std::end(zeroPage), 0);
    auto mark = [](uint8_t(&map)[32], unsigned byte) {
        map[(byte & 255) >> 3] |= static_cast<uint8_t>(1 << (byte & 7));
    };
    for (const TBreakpoint& b : State.breakpoints) {
        if (!b.enabled || State.suspended ||
            !(b.kind == BreakKind::Read || b.kind == BreakKind::Write || b.kind == BreakKind::Port))
            continue;
        met |= MetBy(b);
        bool logical = b.kind != BreakKind::Port && b.space == MemorySpace::Logical;
        unsigned first = logical ? (b.first >> 8) : 0, last = logical ? (b.last >> 8) : 255;
        for (unsigned high = first + 255; high <= last + 256; ++high) // from first - 1, wrapping
            mark(highBytes, high);
        // The zero page is logical $2000-$20FF, work RAM offsets 0-$FF.
        if (b.kind == BreakKind::Port) continue;
        unsigned base = logical ? 0x2000 : 0;
        for (unsigned address = std::max<unsigned>(b.first, base);
             address <= std::min<unsigned>(b.last, base + 0xFF); ++address)
            mark(zeroPage, address - base);
    }
    for (int i = 0; i < 256; ++i) {
        const TOpcode& op = OpcodeTable[static_cast<size_t>(i)];
        uint8_t touches = Touches(op) & met;
        bool calls = State.tracking && (op.form == Form::Call || op.form == Form::Return);
        bool always = EveryInstruction() || calls || (State.undefined && op.form == Form::Undefined) ||
                      (touches & ~(TouchesAbsolute | TouchesZeroPageByte));
        uint8_t byOperand = (touches & TouchesAbsolute)
                                ? (op.mode == Mode::ImmAbs || op.mode == Mode::ImmAbsX ? 3 : 2)
                            : (touches & TouchesZeroPageByte) ? (op.mode == Mode::ImmZp ? 6 : 5)
                                                              : 0;
        State.filter.opcodes[i] = always ? 1 : byOperand;
    }
    CpuSetCheck(any || EveryInstruction() || State.tracking ? Check : nullptr, &State.filter);
    RunAheadHold(State.step != Step::None);
}

void ArmStep(Step step, uint16_t target, uint8_t stackMark) {
    TCpuRegisters registers = CpuGetRegisters();
    State.step = step;
    State.target = target;
    State.stackMark = stackMark;
    State.lastReturned = false;
    // The instruction the machine stands on runs first, whatever stopped it there.
    State.skip = true;
    State.skipPc = registers.pc;
    Refresh();
}

} // namespace

int DebugOperandAddress(const TCpuView& view) {
    const TOpcode& op = OpcodeTable[view.bytes[0]];
    const uint8_t* b = view.bytes;
    auto word = static_cast<uint16_t>(b[1] | b[2] << 8);
    auto third = static_cast<uint16_t>(b[2] | b[3] << 8);
    auto pointer = [](uint8_t zp) {
        return static_cast<uint16_t>(WorkRam[zp] | WorkRam[static_cast<uint8_t>(zp + 1)] << 8);
    };
    switch (op.mode) {
    case Mode::ZpInd: return pointer(b[1]);
    case Mode::ZpXInd: return pointer(static_cast<uint8_t>(b[1] + view.x));
    case Mode::ZpIndY: return static_cast<uint16_t>(pointer(b[1]) + view.y);
    case Mode::Abs: return word;
    case Mode::AbsX: return static_cast<uint16_t>(word + view.x);
    case Mode::AbsY: return static_cast<uint16_t>(word + view.y);
    case Mode::ImmAbs: return third;
    case Mode::ImmAbsX: return static_cast<uint16_t>(third + view.x);
    default: return -1;
    }
}

int DebugAddBreakpoint(const TBreakpoint& breakpoint, const std::string& condition, std::string* error) {
    TBreakpoint b = breakpoint;
    if (b.kind == BreakKind::Execute || b.kind == BreakKind::Interrupt || b.kind == BreakKind::Undefined)
        b.last = b.first;
    if (b.last < b.first) std::swap(b.first, b.last);
    TBreakCount count;
    std::string why;
    count.text = condition;
    if (!condition.empty() && !count.condition.Compile(condition, State.symbols, why)) {
        if (error) *error = why;
        return -1;
    }
    State.breakpoints.push_back(b);
    State.counts.push_back(std::move(count));
    Refresh();
    return static_cast<int>(State.breakpoints.size() - 1);
}

void DebugRemoveBreakpoint(int index) {
    if (index < 0 || static_cast<size_t>(index) >= State.breakpoints.size()) return;
    State.breakpoints.erase(State.breakpoints.begin() + index);
    State.counts.erase(State.counts.begin() + index);
    Refresh();
}

const std::string& DebugBreakpointCondition(int index) {
    static const std::string none;
    if (index < 0 || static_cast<size_t>(index) >= State.counts.size()) return none;
    return State.counts[static_cast<size_t>(index)].text;
}

uint32_t DebugHitCount(int index) {
    if (index < 0 || static_cast<size_t>(index) >= State.counts.size()) return 0;
    return State.counts[static_cast<size_t>(index)].hits;
}

std::vector<uint32_t> DebugHitCounts() {
    std::vector<uint32_t> counts;
    for (const TBreakCount& count : State.counts)
        counts.push_back(count.hits);
    return counts;
}

void DebugSetHitCounts(const std::vector<uint32_t>& counts) {
    for (size_t i = 0; i < counts.size() && i < State.counts.size(); ++i)
        State.counts[i].hits = counts[i];
}

void DebugSuspendBreakpoints(bool suspended) {
    State.suspended = suspended;
    Refresh();
}

void DebugObserveInstructions(TInstructionObserver observer, void* context) {
    State.observer = observer;
    State.observerContext = context;
    Refresh();
}

bool ParseHitCount(std::string_view text, uint32_t& hits, bool& everyNth) {
    everyNth = !text.empty() && text[0] == '%';
    if (everyNth) text.remove_prefix(1);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    hits = static_cast<uint32_t>(std::stoul(std::string(text)));
    return hits > 0;
}

void DebugTrackCalls(bool on) {
    State.tracking = on;
    State.depth = 0;
    Refresh();
}

bool DebugTrackingCalls() {
    return State.tracking;
}

std::vector<TCallFrame> DebugCallStack() {
    ForgetOtherTimeline();
    return {State.frames.begin(), State.frames.begin() + static_cast<std::ptrdiff_t>(State.depth)};
}

size_t DebugCallDepth() {
    ForgetOtherTimeline();
    return State.depth;
}

void DebugSetCallStack(const std::vector<TCallFrame>& frames) {
    State.timeline = PceTimeline();
    State.depth = std::min(frames.size(), CallStackMax);
    std::copy_n(frames.end() - static_cast<std::ptrdiff_t>(State.depth), State.depth, State.frames.begin());
}

void DebugEnableBreakpoint(int index, bool enabled) {
    if (index < 0 || static_cast<size_t>(index) >= State.breakpoints.size()) return;
    State.breakpoints[static_cast<size_t>(index)].enabled = enabled;
    Refresh();
}

void DebugClearBreakpoints() {
    State.breakpoints.clear();
    State.counts.clear();
    Refresh();
}

const std::vector<TBreakpoint>& DebugBreakpoints() {
    return State.breakpoints;
}

void DebugStepInto() {
    ArmStep(Step::Into, 0, 0);
}

void DebugStepOver() {
    TCpuRegisters registers = CpuGetRegisters();
    const TOpcode& op = OpcodeTable[CpuReadStorage(registers.pc)];
    if (op.flow == Flow::Call)
        ArmStep(Step::Over, static_cast<uint16_t>(registers.pc + op.length), registers.s);
    else
        ArmStep(Step::Into, 0, 0);
}

void DebugStepOut() {
    ArmStep(Step::Out, 0, CpuGetRegisters().s);
}

void DebugRunTo(uint16_t pc) {
    ArmStep(Step::To, pc, 0);
}

void DebugRunToCycle(int64_t cycle) {
    ArmStep(Step::Cycle, 0, 0);
    State.targetCycle = cycle;
}

void DebugCancelStep() {
    State.step = Step::None;
    Refresh();
}

const TDebugStop& DebugLastStop() {
    return State.stop;
}

void DebugForgetStop() {
    State.skip = false;
    State.stop.reason = StopReason::None;
}

void DebugStandHere() {
    State.skip = true;
    State.skipPc = CpuGetRegisters().pc;
}

void DebugSetSymbols(const TSymbolTable* symbols) {
    State.symbols = symbols;
}

const TSymbolTable* DebugSymbols() {
    return State.symbols;
}

bool DebugStartTrace(const std::string& fileName, std::string& error) {
    bool opened = State.trace.Open(fileName, error);
    Refresh();
    return opened;
}

void DebugStopTrace() {
    State.trace.Close();
    Refresh();
}

bool DebugTracing() {
    return State.trace.IsOpen();
}

// Text form, one breakpoint a line:
//   exec E000 [bank 03] | read logical 2000-20FF | write ram 0000 | port 0000-0003 | irq | undefined
// followed by "hits N" or "hits %N" when it has a hit count, "off" when disabled and
// "if CONDITION" (the rest of the line) when it has a condition.
std::string BreakpointText(const TBreakpoint& b, const std::string& condition) {
    char buffer[64];
    auto range = [&](const char* what) {
        if (b.first == b.last)
            std::snprintf(buffer, sizeof buffer, "%s%04X", what, b.first);
        else
            std::snprintf(buffer, sizeof buffer, "%s%04X-%04X", what, b.first, b.last);
        return std::string(buffer);
    };
    std::string text;
    switch (b.kind) {
    case BreakKind::Execute:
        text = range("exec ");
        if (b.bank >= 0) {
            std::snprintf(buffer, sizeof buffer, " bank %02X", b.bank);
            text += buffer;
        }
        break;
    case BreakKind::Read:
        text = range(b.space == MemorySpace::Logical ? "read logical " : "read ram ");
        break;
    case BreakKind::Write:
        text = range(b.space == MemorySpace::Logical ? "write logical " : "write ram ");
        break;
    case BreakKind::Port: text = range("port "); break;
    case BreakKind::Interrupt: text = "irq"; break;
    case BreakKind::Undefined: text = "undefined"; break;
    }
    if (b.hits) text += (b.everyNth ? " hits %" : " hits ") + std::to_string(b.hits);
    if (!b.enabled) text += " off";
    return condition.empty() ? text : text + " if " + condition;
}

namespace {

bool ParseHex16(const std::string& text, uint16_t& value) {
    uint32_t wide = 0;
    if (!ParseHex(text, 4, wide)) return false;
    value = static_cast<uint16_t>(wide);
    return true;
}

bool ParseRange(const std::string& text, TBreakpoint& b) {
    size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseHex16(text, b.first)) return false;
        b.last = b.first;
        return true;
    }
    return ParseHex16(text.substr(0, dash), b.first) && ParseHex16(text.substr(dash + 1), b.last) &&
           b.first <= b.last;
}

} // namespace

bool ParseBreakpoint(const std::string& text, TBreakpoint& breakpoint, std::string* conditionText) {
    TBreakpoint b;
    size_t condition = text.find(" if ");
    std::string expression = condition == std::string::npos ? std::string() : text.substr(condition + 4);
    if (condition != std::string::npos && expression.find_first_not_of(" \t\r") == std::string::npos)
        return false;
    std::istringstream in(text.substr(0, condition));
    std::vector<std::string> words;
    for (std::string word; in >> word && words.size() <= 7;)
        words.push_back(word);
    if (words.empty() || words.size() > 7) return false;
    if (words.back() == "off") {
        b.enabled = false;
        words.pop_back();
    }
    if (words.size() > 2 && words[words.size() - 2] == "hits") {
        if (!ParseHitCount(words.back(), b.hits, b.everyNth)) return false;
        words.resize(words.size() - 2);
    }
    if (words.empty()) return false;
    const std::string& kind = words[0];
    if (kind == "irq" || kind == "undefined") {
        if (words.size() != 1) return false;
        b.kind = kind == "irq" ? BreakKind::Interrupt : BreakKind::Undefined;
    } else if (kind == "exec") {
        b.kind = BreakKind::Execute;
        if (!(words.size() == 2 || (words.size() == 4 && words[2] == "bank")) ||
            !ParseHex16(words[1], b.first))
            return false;
        b.last = b.first;
        if (words.size() == 4) {
            uint16_t bank = 0;
            if (words[3].size() > 2 || !ParseHex16(words[3], bank)) return false;
            b.bank = bank;
        }
    } else if (kind == "read" || kind == "write") {
        b.kind = kind == "read" ? BreakKind::Read : BreakKind::Write;
        if (words.size() != 3 || (words[1] != "logical" && words[1] != "ram") || !ParseRange(words[2], b))
            return false;
        b.space = words[1] == "logical" ? MemorySpace::Logical : MemorySpace::WorkRam;
        if (b.space == MemorySpace::WorkRam && b.last > 0x1FFF) return false;
    } else if (kind == "port") {
        b.kind = BreakKind::Port;
        if (words.size() != 2 || !ParseRange(words[1], b) || b.last > 0x1FFF) return false;
    } else {
        return false;
    }
    breakpoint = b;
    if (conditionText) *conditionText = expression;
    return true;
}

bool DebugSaveBreakpoints(const std::string& fileName) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < State.breakpoints.size(); ++i)
        file << BreakpointText(State.breakpoints[i], State.counts[i].text) << '\n';
    file.flush();
    return static_cast<bool>(file);
}

bool ParseBreakpointFile(std::string_view text, const std::string& fileName, std::vector<TBreakpoint>& read,
                         std::string& error, std::vector<std::string>* conditions) {
    read.clear();
    if (conditions) conditions->clear();
    size_t offset = 0;
    for (size_t number = 1; offset < text.size(); ++number) {
        auto fail = [&](const char* what) {
            error = fileName + ":" + std::to_string(number) + ": " + what;
            read.clear();
            if (conditions) conditions->clear();
            return false;
        };
        if (number > BreakpointFileMaxLines) return fail("more than 4096 lines");
        size_t end = std::min(text.find('\n', offset), text.size());
        std::string line(text.substr(offset, end - offset));
        offset = end + 1;
        if (line.size() > BreakpointLineMaxBytes) return fail("line longer than 200 characters");
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        TBreakpoint b;
        std::string conditionText, why;
        if (!ParseBreakpoint(line, b, &conditionText)) return fail("not a breakpoint");
        TExpression condition;
        if (!conditionText.empty() && !condition.Compile(conditionText, State.symbols, why))
            return fail(("condition: " + why).c_str());
        read.push_back(b);
        if (conditions) conditions->push_back(conditionText);
    }
    error.clear();
    return true;
}

bool DebugLoadBreakpoints(const std::string& fileName, std::string& error) {
    std::string text;
    // No more is read than the longest file allowed, plus one byte to tell a longer one.
    if (!ReadFileUpTo(fileName, BreakpointFileMaxLines * (BreakpointLineMaxBytes + 1), text, error))
        return false;
    std::vector<TBreakpoint> read;
    std::vector<std::string> conditions;
    if (!ParseBreakpointFile(text, fileName, read, error, &conditions)) return false;
    DebugClearBreakpoints();
    for (size_t i = 0; i < read.size(); ++i)
        DebugAddBreakpoint(read[i], conditions[i]);
    return true;
}

} // namespace tessel
