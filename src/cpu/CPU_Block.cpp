// The five block transfers, byte by byte within the run's budget; a transfer that runs out of
// budget is suspended in RunState and the Block fields and resumed by the next run.
#include "cpu/CPU_Core.h"

#include <algorithm>
#include <cstring>

namespace tessel {

namespace {

// Each byte's read and write, and the cycles of its six after each.
constexpr int32_t CyclesPerByte = 6, ReadAfter = 4, WriteAfter = 1;

// The source and destination of byte i (counted from the start or the last resumption, which
// for the alternating kinds is always at an even byte).
template <uint32_t Kind> TESSEL_INLINE uint16_t SourceOf(uint32_t source, uint32_t i) {
    if constexpr (Kind == RunTdd)
        return static_cast<uint16_t>(source - i);
    else if constexpr (Kind == RunTai)
        return static_cast<uint16_t>(source + (i & 1));
    else
        return static_cast<uint16_t>(source + i);
}

template <uint32_t Kind> TESSEL_INLINE uint16_t DestOf(uint32_t dest, uint32_t i) {
    if constexpr (Kind == RunTdd)
        return static_cast<uint16_t>(dest - i);
    else if constexpr (Kind == RunTin)
        return static_cast<uint16_t>(dest);
    else if constexpr (Kind == RunTia)
        return static_cast<uint16_t>(dest + (i & 1));
    else
        return static_cast<uint16_t>(dest + i);
}

// A TIA from memory into a pair of I/O ports, the usual way of feeding the video data port:
// source bytes by direct read, destination straight to the port handlers.
bool TiaFastPath(uint32_t source, uint32_t dest) {
    auto io = [](uint32_t address) { return PageKinds[(address & 0xFFFF) >> 13] == BankKind::Io; };
    return io(dest) && io(dest + 1) && !io(source) && !io(source + 1);
}

// Bytes left in the page from an address going up, or (TDD) going down.
template <bool Down> uint32_t PageRoom(uint32_t address) {
    return Down ? (address & 0x1FFF) + 1 : CpuBankSize - (address & 0x1FFF);
}

// A byte's cycles as a write to I/O port `to`, the handler left out: it is not called.
TESSEL_INLINE void ChargePortWrite(uint16_t to, int32_t& budget) {
    budget -= CyclesPerByte << CpuSpeedShift;
    RunClock.budget = budget;
    Publish(to, WriteAfter);
    budget = RunClock.budget;
}

// A TIA (at an even byte) into a port pair that takes words (IoWords): the pairs before the
// run's stop, within the source's page, each byte charged as a write to its port, handed over
// at once. Returns the bytes moved.
uint32_t MoveWords(uint16_t from, uint16_t to, uint32_t remaining, int32_t& budget) {
    const uint32_t words = IoWords.room(std::min(remaining, PageRoom<false>(from)) / 2);
    uint32_t n = 0;
    while (n < words) {
        ChargePortWrite(to, budget);
        ChargePortWrite(static_cast<uint16_t>(to + 1), budget);
        ++n;
        if (budget < 0) break;
    }
    if (n > 0) IoWords.store(&PageBases[from >> 13][from & 0x1FFF], n);
    return 2 * n;
}

// How many of the next `count` bytes, from byte i on, move from storage into RAM with no handler
// among them: each side within one page, the source no I/O page, the destination a RAM page.
template <uint32_t Kind> uint32_t PlainBytes(uint32_t source, uint32_t dest, uint32_t i, uint32_t count) {
    const uint16_t from = SourceOf<Kind>(source, i), to = DestOf<Kind>(dest, i);
    if (PageKinds[from >> 13] == BankKind::Io || PageKinds[to >> 13] != BankKind::Ram) return 0;
    if constexpr (Kind == RunTai) {
        if ((source & 0x1FFF) == 0x1FFF) return 0; // the pair straddles two pages
    } else {
        count = std::min(count, PageRoom<Kind == RunTdd>(from));
    }
    if constexpr (Kind != RunTin) count = std::min(count, PageRoom<Kind == RunTdd>(to));
    return count;
}

// Whether `count` bytes from a and from b share no byte.
bool Apart(const uint8_t* a, const uint8_t* b, uint32_t count) {
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x + count <= y || y + count <= x;
}

// Moves bytes i to i + count - 1 (PlainBytes) straight between the pages' storage: at once for
// TII and TDD when the two stretches are apart, otherwise byte by byte so that a destination
// overlapping its source sees each byte as moved.
template <uint32_t Kind> void MovePlain(uint32_t source, uint32_t dest, uint32_t i, uint32_t count) {
    const uint8_t* in = PageBases[SourceOf<Kind>(source, i) >> 13];
    uint8_t* out = PageBases[DestOf<Kind>(dest, i) >> 13];
    if constexpr (Kind == RunTii || Kind == RunTdd) {
        const uint32_t last = i + count - 1,
                       from = SourceOf<Kind>(source, Kind == RunTdd ? last : i) & 0x1FFF,
                       to = DestOf<Kind>(dest, Kind == RunTdd ? last : i) & 0x1FFF;
        if (Apart(in + from, out + to, count)) {
            std::memcpy(out + to, in + from, count);
            return;
        }
    }
    for (uint32_t k = i; k < i + count; ++k)
        out[DestOf<Kind>(dest, k) & 0x1FFF] = in[SourceOf<Kind>(source, k) & 0x1FFF];
}

// The bytes a run of budget `budget` moves before it may stop, from byte i on.
template <uint32_t Kind> uint32_t BytesBeforeStop(int32_t budget, uint32_t i) {
    const int32_t cycles = CyclesPerByte << CpuSpeedShift;
    uint32_t count = budget < 0 ? 1 : static_cast<uint32_t>(budget / cycles) + 1;
    if constexpr (Kind == RunTia || Kind == RunTai) count += (i + count) & 1;
    return count;
}

template <uint32_t Kind> int32_t Move(int32_t budget) {
    constexpr bool alternating = Kind == RunTia || Kind == RunTai;
    uint32_t source = BlockSource, dest = BlockDest, remaining = BlockRemaining;
    if (budget < 0) return budget;
    bool fast = false, words = false;
    if constexpr (Kind == RunTia) {
        fast = TiaFastPath(source, dest);
        words = fast && IoWords.takes(dest & 0x1FFF);
    }
    uint32_t i = 0;
    for (;;) {
        uint32_t moved = 0;
        if constexpr (Kind == RunTia) {
            // Into a word port: as many pairs as come before a stop or the source page's end.
            if (words && !(i & 1)) moved = MoveWords(SourceOf<Kind>(source, i), dest, remaining, budget);
        } else {
            // Memory to RAM: as many bytes as come before a stop or a page's end, at once.
            moved = PlainBytes<Kind>(source, dest, i, std::min(remaining, BytesBeforeStop<Kind>(budget, i)));
            if (moved > 1) {
                MovePlain<Kind>(source, dest, i, moved);
                budget -= static_cast<int32_t>(moved) * (CyclesPerByte << CpuSpeedShift);
            }
        }
        if (moved <= 1) {
            moved = 1;
            uint16_t from = SourceOf<Kind>(source, i), to = DestOf<Kind>(dest, i);
            budget -= CyclesPerByte << CpuSpeedShift;
            if (fast) {
                RunClock.budget = budget;
                IoWriteInline(to, ReadDirect(from), WriteAfter);
                budget = RunClock.budget;
            } else {
                uint16_t at;
                uint8_t got;
                CPU_WRITE(to, CPU_READ(from, budget, ReadAfter, at, got), budget, WriteAfter);
            }
        }
        i += moved;
        remaining -= moved;
        if (remaining == 0) {
            RunState = RunNormal;
            break;
        }
        if (budget < 0 && (!alternating || !(i & 1))) break;
    }
    // Written back at the end too: the fields, which a state keeps, are then the same however
    // the transfer was divided into runs.
    BlockSource = Kind == RunTai ? source : SourceOf<Kind>(source, i);
    BlockDest = Kind == RunTia ? dest : DestOf<Kind>(dest, i);
    BlockRemaining = remaining;
    return budget;
}

} // namespace

const TRunVariant RunVariants[6] = {
    [](int32_t budget) { return budget; },
    Move<RunTia>,
    Move<RunTai>,
    Move<RunTii>,
    Move<RunTin>,
    Move<RunTdd>,
};

} // namespace tessel
