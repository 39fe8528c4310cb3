// Any file loaded as a ROM image, then a few frames of running it.
#include "FuzzMachine.h"
#include "io/IO.h"

namespace {
tessel::fuzz::FuzzMachine* Machine;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static tessel::fuzz::FuzzMachine machine;
    Machine = &machine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    if (!PceLoadRom(Machine->Write("rom.pce", data, size))) std::abort(); // any readable file loads
    IoReset(); // the devices start alike for every input
    Machine->RunFrames(3);
    PceUnloadRom();
    return 0;
}
