// The processor's state blocks from outside: valid blocks saved in the middle of a block
// transfer, overlaid with the fuzz bytes at the offset the first two of them give, loaded the way
// the file loads them and, when accepted, run for a few slices.
#include "cpu/CPU_State.h"
#include "emulation/Machine.h"
#include "io/Clock.h"
#include "io/IO.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tessel;

// LDA #$F8 ; TAM #$0C ; TII $E000, $4000, $0800 ; INC $4000 ; JSR $E100 ; BRA to the TII; RTS at $E100
const uint8_t Program[] = {0xA9, 0xF8, 0x53, 0x0C, 0x73, 0x00, 0xE0, 0x00, 0x40, 0x00,
                           0x08, 0xEE, 0x00, 0x40, 0x20, 0x00, 0xE1, 0x80, 0xF1};

struct Setup {
    std::vector<uint8_t> image;
    std::vector<uint8_t> block; // the public bytes and the processor block

    Setup() : image(4 * size_t{CpuBankStride}, 0xEA) {
        MachineInstall();
        std::memcpy(image.data(), Program, sizeof Program);
        image[0x100] = 0x60;
        image[0x1FFE] = 0x00;
        image[0x1FFF] = 0xE0;
        for (size_t bank = 1; bank < 4; ++bank)
            for (size_t i = 0; i < CpuBankSize; ++i)
                image[bank * CpuBankStride + i] = uint8_t(i * bank + 3);
        CpuMapRom(image.data(), 4);
        CpuReset();
        CpuRunUntil(40 * 455);
        block.resize(StateBlockSize(CpuPublicBlock) + StateBlockSize(CpuStateBlock));
        StateBlockSave(CpuPublicBlock, block.data());
        StateBlockSave(CpuStateBlock, block.data() + StateBlockSize(CpuPublicBlock));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::vector<uint8_t> bytes = setup.block;
    if (size >= 2) {
        size_t at = (data[0] | data[1] << 8) % bytes.size();
        size_t count = std::min(size - 2, bytes.size() - at);
        std::memcpy(bytes.data() + at, data + 2, count);
    }
    CpuMapRom(setup.image.data(), 4);
    CpuReset();
    const uint8_t* publics = bytes.data();
    const uint8_t* block = publics + StateBlockSize(CpuPublicBlock);
    if (StateBlockCheck(CpuPublicBlock, publics) && StateBlockCheck(CpuStateBlock, block)) {
        StateBlockCommit(CpuPublicBlock, publics);
        StateBlockCommit(CpuStateBlock, block);
        for (int32_t budget : {1, 455, 1024, 18, 455})
            CpuRunUntil(ClockNow() + budget);
    }
    return 0;
}
