// The sound generator from outside: any sequence of register writes and reads, of stretches of
// emulated time for the mixer, and of its state block patched from the current one and loaded
// back. Whatever the block accepts must keep every index inside its storage.
#include "cpu/CPU.h"
#include "emulation/Machine.h"
#include "hosts/headless/VirtualClock.h"
#include "io/IO.h"
#include "platform/Platform.h"
#include "sound/IO_Sound.h"
#include "sound/Mixer.h"
#include "sound/SoundOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace tessel;

VirtualClock FuzzClock;
Mixer* Sound_;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_sound_block: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Mixer mixer(10);
    Sound_ = &mixer;
    Host().clock = &FuzzClock;
    Host().sound = &mixer;
    MachineInstall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IoReset();
    static std::vector<uint8_t> block(StateBlockSize(SoundStateBlock));
    for (size_t at = 0; at + 2 < size; at += 3) {
        uint8_t op = data[at], a = data[at + 1], b = data[at + 2];
        switch (op & 3) {
        case 0: IoPage.write[0x0800 + a % 16](b); break;
        case 1: IoPage.read[0x0800 + a % 16](); break;
        case 2:
            CycleCounter = static_cast<int32_t>(static_cast<uint32_t>(CycleCounter) + (a | b << 8) * 4u);
            SoundClock();
            break;
        case 3:
            StateBlockSave(SoundStateBlock, block.data());
            block[a % block.size()] = b;
            block[(a * 7 + op) % block.size()] ^= op;
            StateBlockLoad(SoundStateBlock, block);
            break;
        }
        Require(Sound.ChannelSelect < SoundChannelCount, "channel select");
        for (const SoundChannel& channel : Sound.Channels)
            Require(channel.WaveIndex < WaveSamples, "wave index");
    }
    return 0;
}
