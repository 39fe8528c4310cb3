// Address space, paging, ROM mapping, reset and the registers between runs.
#include "cpu/CPU.h"

#include "cpu/CPU_Core.h"
#include "io/IO_IRQ.h"

#include <cstring>

namespace tessel {

namespace {
constexpr auto Filled(uint8_t value) {
    struct Bytes {
        uint8_t bytes[CpuBankStride];
    } filled{};
    for (uint8_t& byte : filled.bytes)
        byte = value;
    return filled;
}

// Stands in for a ROM image without a single whole bank.
auto SafeImage = Filled(0xFF);

constexpr uint8_t PowerOnBanks[8] = {0xFF, 0xF8, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00};
} // namespace

int32_t CycleCounter = 0;
int64_t CpuCycles = 0;
uint8_t CpuSpeedShift = SlowShift;
TRunClock RunClock = {};
uint32_t LastBadOpcode = 0;
uint8_t IrqStatus = 0;
TRamBanks RamBanks;
uint8_t OpenBus[CpuBankStride] = {};

// Until a ROM is mapped every bank is the open bus: nothing can reach outside storage.
TBank BankTable[256] = {};
uint8_t Mpr[8] = {};
BankKind PageKinds[8] = {BankKind::Io, BankKind::Io, BankKind::Io, BankKind::Io,
                         BankKind::Io, BankKind::Io, BankKind::Io, BankKind::Io};
uint8_t* PageBases[8] = {OpenBus, OpenBus, OpenBus, OpenBus, OpenBus, OpenBus, OpenBus, OpenBus};
uint8_t* RomStorage = SafeImage.bytes;
uint32_t RomBankCount = 1;
TCpuStored Cpu = {0, 0, 0, 0xFF, FlagI, OpenBus, 0, 0};
uint32_t RunState = RunNormal;
uint32_t BlockSource = 0, BlockDest = 0, BlockRemaining = 0;
std::atomic<bool> StopOnUndefined = false;

namespace {
struct OpenBusInit {
    OpenBusInit() {
        std::memset(OpenBus, 0xFF, sizeof OpenBus);
        CpuMapRom(nullptr, 0);
    }
} openBusInit;

// Image bank shown in bank i (0-246).
uint32_t ImageBank(uint32_t i, uint32_t count) {
    uint32_t size = 1;
    while (size < count)
        size <<= 1;
    uint32_t mask = size - 1;
    if (count == 48) {
        switch (i & 0x70) {
        case 0x30:
        case 0x70: return (i - 0x10) & mask;
        case 0x20:
        case 0x40:
        case 0x60: return (i - 0x20) & mask;
        default: return i & mask;
        }
    }
    uint32_t n = i & mask;
    // Past the end of an image that is not a power of two long, the bank half the mirror
    // size below it: that is always inside the image.
    return n < count ? n : n - size / 2;
}
} // namespace

namespace {
// The ROM bank whose trailing copy an instruction running on into a page that is not ROM has
// replaced for the moment, and the copy it replaced.
uint8_t* PatchedRom = nullptr;
uint8_t PatchedCopy[CpuBankStride - CpuBankSize];

void RestoreTrailingCopy() {
    if (!PatchedRom) return;
    std::memcpy(PatchedRom + CpuBankSize, PatchedCopy, sizeof PatchedCopy);
    PatchedRom = nullptr;
}

bool IsRomBank(const uint8_t* bank) {
    auto at = reinterpret_cast<uintptr_t>(bank), start = reinterpret_cast<uintptr_t>(RomStorage);
    return at >= start && at - start < size_t{RomBankCount} * CpuBankStride;
}
} // namespace

namespace {
// Cards above 1 MB: banks $00-$3F show the image's first 512 KB, banks $40-$7F the 512-KB window
// chosen by the last write to offset $1FF0-$1FF3 of a ROM bank (window n is the image's
// (n + 1)-th 512 KB), and banks $80-$F6 repeat $00-$7F.
constexpr uint32_t WindowBanks = 64;
uint32_t RomWindow = 0;

bool LargeCard() {
    return RomBankCount > 2 * WindowBanks;
}

uint32_t LargeCardBank(uint32_t i) {
    i &= 2 * WindowBanks - 1;
    if (i < WindowBanks) return i;
    return (WindowBanks * RomWindow + i) % RomBankCount;
}

bool InWindow(uint32_t bank) {
    return bank < 247 && (bank & (2 * WindowBanks - 1)) >= WindowBanks;
}

void MapRomBanks() {
    for (uint32_t i = 0; i < 247; ++i) {
        uint32_t image = LargeCard() ? LargeCardBank(i) : ImageBank(i, RomBankCount);
        BankTable[i] = {BankKind::Rom, RomStorage + size_t{image} * CpuBankStride};
    }
}

// The pages that show a window bank follow the new window.
void SelectRomWindow(uint32_t window) {
    RomWindow = window;
    MapRomBanks();
    for (int page = 0; page < 8; ++page)
        if (PageKinds[page] == BankKind::Rom && InWindow(Mpr[page])) CpuSetPage(page, Mpr[page]);
}
} // namespace

int CpuImageBank(uint8_t bank) {
    const TBank& entry = BankTable[bank];
    if (entry.kind != BankKind::Rom) return -1;
    return static_cast<int>((entry.storage - RomStorage) / CpuBankStride);
}

void CpuRomWrite(uint16_t address) {
    if (LargeCard() && (address & 0x1FFF) >= 0x1FF0) SelectRomWindow(address & 3);
}

void CpuRecoverRomWindow() {
    if (!LargeCard()) return;
    for (int page = 0; page < 8; ++page) {
        if (PageKinds[page] != BankKind::Rom || !InWindow(Mpr[page])) continue;
        uint32_t image = static_cast<uint32_t>(PageBases[page] - RomStorage) / CpuBankStride;
        uint32_t bank = Mpr[page] & (2 * WindowBanks - 1);
        if (image >= bank) RomWindow = ((image - bank) / WindowBanks) & 3;
        break;
    }
    MapRomBanks();
}

void CpuMapRom(uint8_t* storage, uint32_t bankCount) {
    if (!storage || bankCount == 0) {
        storage = SafeImage.bytes;
        bankCount = 1;
    }
    RomStorage = storage;
    RomBankCount = bankCount;
    RomWindow = 0;
    MapRomBanks();
    BankTable[247] = {BankKind::Ram, RamBanks.extra};
    // Banks $F9-$FB show the work RAM as $F8 does, as on the console.
    for (uint32_t i = 248; i < 252; ++i)
        BankTable[i] = {BankKind::Ram, RamBanks.work};
    for (uint32_t i = 252; i < 255; ++i)
        BankTable[i] = {BankKind::Unmapped, OpenBus};
    BankTable[255] = {BankKind::Io, OpenBus};
    PatchedRom = nullptr;
    // The pages may still show the storage of an image that is gone.
    for (int page = 0; page < 8; ++page) {
        PageBases[page] = OpenBus;
        PageKinds[page] = BankKind::Io;
    }
    Cpu.page = OpenBus;
}

void PrepareRunOn(uint8_t* bank, uint16_t start) {
    int nextPage = ((start >> 13) + 1) & 7;
    bool rom = IsRomBank(bank);
    if (rom && PageKinds[nextPage] == BankKind::Rom) {
        if (bank == PatchedRom) RestoreTrailingCopy();
        return;
    }
    if (rom && bank != PatchedRom) {
        RestoreTrailingCopy();
        PatchedRom = bank;
        std::memcpy(PatchedCopy, bank + CpuBankSize, sizeof PatchedCopy);
    }
    std::memcpy(bank + CpuBankSize, PageBases[nextPage], CpuBankStride - CpuBankSize);
}

bool CpuSetPage(int page, uint8_t bank) {
    RestoreTrailingCopy(); // the copies below are refreshed in the bank itself
    Mpr[page] = bank;
    const TBank& entry = BankTable[bank];
    if (entry.kind == BankKind::Unmapped) return false;
    PageBases[page] = entry.storage;
    PageKinds[page] = entry.kind;
    if (entry.kind == BankKind::Rom) {
        // Trailing copies let an instruction run on from one ROM page into the next. The bank a
        // neighbour shows is taken from its page, which stays right after a refused page change.
        int before = (page - 1) & 7, after = (page + 1) & 7;
        if (PageKinds[before] == BankKind::Rom)
            std::memcpy(PageBases[before] + CpuBankSize, entry.storage, 8);
        if (PageKinds[after] == BankKind::Rom) std::memcpy(entry.storage + CpuBankSize, PageBases[after], 8);
    }
    return true;
}

namespace {
void Resolve(uint16_t address) {
    Cpu.page = PageBases[address >> 13];
    Cpu.offset = address & 0x1FFF;
    Cpu.logical = address & 0xE000;
}
} // namespace

void CpuReset() {
    RunState = RunNormal;
    IrqStatus = 0;
    CycleCounter = 0;
    CpuCycles = 0;
    CpuSpeedShift = SlowShift; // the processor starts slow
    Cpu.a = Cpu.x = Cpu.y = 0;
    Cpu.s = 0xFF;
    Cpu.p = FlagI;
    RomWindow = 0;
    MapRomBanks();
    for (int page = 7; page >= 0; --page)
        CpuSetPage(page, PowerOnBanks[page]);
    Resolve(static_cast<uint16_t>(ReadDirect(0xFFFE) | ReadDirect(0xFFFF) << 8));
    std::memset(&RamBanks, 0, sizeof RamBanks);
}

TCpuRegisters CpuGetRegisters() {
    return {static_cast<uint16_t>(Cpu.logical + Cpu.offset), Cpu.a, Cpu.x, Cpu.y, Cpu.s, Cpu.p};
}

void CpuSetRegisters(const TCpuRegisters& registers) {
    Cpu.a = registers.a;
    Cpu.x = registers.x;
    Cpu.y = registers.y;
    Cpu.s = registers.s;
    Cpu.p = registers.p;
    Resolve(registers.pc);
}

void CpuSetStopOnUndefined(bool stop) {
    StopOnUndefined.store(stop, std::memory_order_relaxed);
}
bool CpuStopsOnUndefined() {
    return StopOnUndefined.load(std::memory_order_relaxed);
}

bool CpuIsSlow() {
    return CpuSpeedShift != 0;
}
void CpuSetSlow(bool slow) {
    CpuSpeedShift = slow ? SlowShift : 0;
}

uint8_t CpuGetMpr(int page) {
    return Mpr[page & 7];
}
uint32_t CpuRunState() {
    return RunState;
}
uint8_t CpuPeek(uint16_t address) {
    uint16_t at;
    uint8_t got;
    int32_t budget = 0;
    return CPU_READ(address, budget, 0, at, got);
}

} // namespace tessel
