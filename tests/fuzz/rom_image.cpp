// The ROM loader alone, fast enough for long runs: an image made from the input (a header or
// none, a number of banks, filled with the input's bytes; now and then the input as it is),
// loaded from memory, then a few lines (well within one frame) of running it.
#include "FuzzMachine.h"
#include "cpu/CPU.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    fuzz::FuzzMachine& machine = fuzz::TheMachine(); // up before the first load
    std::vector<uint8_t> image;
    if (size < 3 || data[0] == 0xFF) {
        image.assign(data, data + size);
    } else {
        size_t header = data[1] & 1 ? 512 : data[1] & 2 ? data[1] : 0;
        // Small cards mostly; now and then one past the largest, which must be refused.
        size_t banks = data[2] == 0xFE ? RomBanksMax + 1 : data[2] % 48;
        image.resize(header + banks * CpuBankSize);
        // The input repeated, by doubling what is filled: a loop over every byte here would cost
        // more than the load itself.
        size_t filled = std::min(size - 3, image.size());
        if (filled) std::memcpy(image.data(), data + 3, filled); // an empty image has no storage
        for (; filled && filled < image.size(); filled *= 2)
            std::memcpy(image.data() + filled, image.data(), std::min(filled, image.size() - filled));
    }
    if (PceLoadRomImage(image, "fuzz.pce")) {
        machine.RunLines(16);
        PceUnloadRom();
    }
    return 0;
}
