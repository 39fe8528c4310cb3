// The input script's parser over any text, and the pad states it then plays: a script that is
// taken holds only known states, the same from every source of a player.
#include "hosts/headless/ScriptedInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    ScriptedInput input;
    std::string error;
    if (!input.LoadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error)) {
        if (error.rfind("fuzz line ", 0) != 0) std::abort(); // a refusal names its line
        return 0;
    }
    constexpr uint64_t Known = (uint64_t{1} << 36) - 1; // the directions and buttons 1-32
    for (int frame = 0; frame < 64; ++frame) {
        input.Update();
        for (int player : {0, 1}) {
            uint64_t held = input.Keyboard(player);
            if (held & ~Known || held != input.Joystick(player) || held != input.Union(player)) std::abort();
        }
    }
    return 0;
}
