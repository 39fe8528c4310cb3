#include "cpu/CPU_State.h"

#include <cstring>
#include <string_view>

namespace tessel {

namespace {

// The reference space: ROM image bank n at RomBaseAtSave + n x 8200, ExtraRam right before WorkRam
// (at RamBaseAtSave) with one spare byte between them, pages without storage at 0. Both bases are
// written into every block; a loaded block's own bases relocate its references.
constexpr uint32_t RomBaseAtSave = 0x10000000;
constexpr uint32_t RamBaseAtSave = 0x00400000;
constexpr uint32_t ExtraRamReference = RamBaseAtSave - (CpuBankSize + 1);
constexpr uint32_t OpenBusReference = 0;

consteval uint32_t At(std::string_view field) {
    return StateFieldAt(CpuStateFields, field);
}

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3]) << 24;
}

bool Within(const uint8_t* pointer, const uint8_t* start, size_t size) {
    auto p = reinterpret_cast<uintptr_t>(pointer), s = reinterpret_cast<uintptr_t>(start);
    return p >= s && p - s < size;
}

// The reference of a bank's first byte.
uint32_t ReferenceOf(const uint8_t* bank) {
    if (Within(bank, RomStorage, size_t{RomBankCount} * CpuBankStride))
        return RomBaseAtSave + static_cast<uint32_t>(bank - RomStorage);
    if (bank == RamBanks.extra) return ExtraRamReference;
    if (bank == RamBanks.work) return RamBaseAtSave;
    return OpenBusReference;
}

// The bank whose first byte is at `reference` in storage of that kind, or null.
uint8_t* BankAt(uint32_t reference, BankKind kind) {
    switch (kind) {
    case BankKind::Rom: {
        uint32_t offset = reference - RomBaseAtSave;
        if (offset % CpuBankStride || offset / CpuBankStride >= RomBankCount) return nullptr;
        return RomStorage + offset;
    }
    case BankKind::Ram:
        if (reference == ExtraRamReference) return RamBanks.extra;
        if (reference == RamBaseAtSave) return RamBanks.work;
        return nullptr;
    case BankKind::Io: return reference == OpenBusReference ? OpenBus : nullptr;
    default: return nullptr;
    }
}

uint32_t Relocated(uint32_t reference, BankKind kind, uint32_t dRom, uint32_t dRam) {
    if (kind == BankKind::Rom) return reference - dRom;
    if (kind == BankKind::Ram) return reference - dRam;
    return reference;
}

// The state taken from a block, committed only when all of it is sound.
struct TLoaded {
    uint8_t* pages[8];
    BankKind kinds[8];
    uint8_t* pcPage;
    uint32_t pcOffset;
    uint16_t pcLogical;
};

bool Decode(const uint8_t* block, TLoaded& loaded) {
    uint32_t runState = Get32(block + At("RunState"));
    if (runState > RunTdd) return false;
    if (runState != RunNormal) {
        uint32_t remaining = Get32(block + At("BlockRemaining"));
        if (remaining < 1 || remaining > 65536 || Get32(block + At("BlockSource")) > 0xFFFF ||
            Get32(block + At("BlockDest")) > 0xFFFF)
            return false;
    }
    uint32_t dRom = Get32(block + At("RomBaseAtSave")) - RomBaseAtSave;
    uint32_t dRam = Get32(block + At("RamBaseAtSave")) - RamBaseAtSave;
    for (int page = 0; page < 8; ++page) {
        uint8_t kind = block[At("PageKinds") + page];
        if (kind > static_cast<uint8_t>(BankKind::Io)) return false;
        loaded.kinds[page] = static_cast<BankKind>(kind);
        uint32_t base = Get32(block + At("PageBases") + 4 * page) + static_cast<uint32_t>(page) * CpuBankSize;
        loaded.pages[page] = BankAt(Relocated(base, loaded.kinds[page], dRom, dRam), loaded.kinds[page]);
        if (!loaded.pages[page]) return false;
    }
    // The program counter's page was resolved through its page's kind then; a later page change
    // may have changed that kind since, so the other storages are accepted too.
    uint32_t logical = Get32(block + At("PcPageLogical"));
    if (logical > 0xFFFF || logical % CpuBankSize) return false;
    uint32_t pageReference = Get32(block + At("PcPageReference"));
    const BankKind candidates[] = {loaded.kinds[logical >> 13], BankKind::Rom, BankKind::Ram, BankKind::Io};
    loaded.pcPage = nullptr;
    for (BankKind kind : candidates) {
        loaded.pcPage = BankAt(Relocated(pageReference, kind, dRom, dRam), kind);
        if (loaded.pcPage) break;
    }
    if (!loaded.pcPage) return false;
    // Once it has left its page the program counter is only resolved again, never read through.
    int32_t offset = static_cast<int32_t>(Get32(block + At("PcReference")) - pageReference);
    if (offset < -CpuBankSize || offset >= 2 * CpuBankSize) return false;
    loaded.pcOffset = static_cast<uint32_t>(offset);
    loaded.pcLogical = static_cast<uint16_t>(logical);
    return true;
}

} // namespace

void CpuStateEncode(uint8_t* block) {
    for (int page = 0; page < 8; ++page)
        Put32(block + At("PageBases") + 4 * page,
              ReferenceOf(PageBases[page]) - static_cast<uint32_t>(page) * CpuBankSize);
    block[At("V")] = (Cpu.p >> 6) & 1;
    block[At("Status")] = Cpu.p;
    uint32_t pageReference = ReferenceOf(Cpu.page);
    Put32(block + At("PcPageLogical"), Cpu.logical);
    Put32(block + At("PcPageReference"), pageReference);
    Put32(block + At("PcReference"), pageReference + Cpu.offset);
    Put32(block + At("RomBaseAtSave"), RomBaseAtSave);
    Put32(block + At("RamBaseAtSave"), RamBaseAtSave);
    Put32(block + At("PageCountdown"), PageCountdown(Cpu.offset));
}

bool CpuStateCheck(const uint8_t* block) {
    TLoaded loaded;
    return Decode(block, loaded);
}

// The live fields (paging registers and kinds, registers, RAM, the transfer) are in place.
void CpuStateApply(const uint8_t* block) {
    TLoaded loaded;
    Decode(block, loaded);
    for (int page = 0; page < 8; ++page)
        PageBases[page] = loaded.pages[page];
    Cpu.page = loaded.pcPage;
    Cpu.offset = loaded.pcOffset;
    Cpu.logical = loaded.pcLogical;
    CpuRecoverRomWindow();
    CpuSpeedShift = 0;
}

bool CpuTimingCheck(const uint8_t* block) {
    return block[0] == 0 || block[0] == SlowShift;
}

} // namespace tessel
