#include "hosts/libretro/LibretroMemory.h"

#include "cpu/CPU.h"
#include "emulation/PCE.h"

#include <array>
#include <cstdint>

namespace tessel {

namespace {
constexpr size_t BankBytes = CpuBankSize;
constexpr size_t RomPhysicalBanks = 0x80;
// A card larger than 1 MB shows its upper banks through a window that the program moves: only
// the lower half of its space is fixed.
constexpr uint32_t WindowedCardBanks = 2 * 64;

std::array<retro_memory_descriptor, RomPhysicalBanks + 2> Descriptors{};

retro_memory_descriptor Bank(uint64_t flags, uint8_t* storage, size_t bank, size_t select = 0,
                             size_t disconnect = 0) {
    return {flags, storage, 0, bank * BankBytes, select, disconnect, BankBytes, nullptr};
}
} // namespace

void DeclareMemoryMap(retro_environment_t environment) {
    unsigned count = 0;
    // $F8-$FB: address bits 13 and 14 do not reach the RAM.
    Descriptors[count++] = Bank(RETRO_MEMDESC_SYSTEM_RAM, WorkRam, 0xF8, 0x1F8000, 0x6000);
    Descriptors[count++] = Bank(0, ExtraRam, 0xF7);
    size_t romBanks = PceRomBankCount() > WindowedCardBanks ? RomPhysicalBanks / 2 : RomPhysicalBanks;
    for (size_t bank = 0; bank < romBanks; ++bank)
        if (BankTable[bank].kind == BankKind::Rom)
            Descriptors[count++] = Bank(RETRO_MEMDESC_CONST, BankTable[bank].storage, bank);
    retro_memory_map map{Descriptors.data(), count};
    environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map);
}

} // namespace tessel
