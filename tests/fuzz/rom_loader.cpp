// Any file loaded as a ROM image, then a few frames of running it.
#include "FuzzMachine.h"
#include "emulation/PCE.h"
#include "io/IO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    // Every file from one whole bank to the largest card loads; any other size is refused.
    bool loaded = PceLoadRom(fuzz::TheMachine().Write("rom.pce", data, size));
    if (loaded != (size >= 8192 && size / 8192 <= RomBanksMax)) std::abort();
    if (!loaded) return 0;
    IoReset(); // the devices start alike for every input
    fuzz::TheMachine().RunFrames(3);
    PceUnloadRom();
    return 0;
}
