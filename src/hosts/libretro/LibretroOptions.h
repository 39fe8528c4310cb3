// The core options the frontend shows (version 2, with categories; the plain variable list for a
// frontend without them) and the values it hands back.
#pragma once
#include "emulation/PCE.h"
#include "hosts/libretro/LibretroApi.h"
#include "hosts/libretro/LibretroHost.h"

#include <array>

namespace tessel {

struct RetroOptions {
    bool stopOnUndefined = false;
    Region region = Region::Auto;
    std::array<std::array<PadTurbo, 2>, RetroInput::PlayerCount> turbo{};
};

// Tells the frontend which options there are.
void DeclareOptions(retro_environment_t environment);
// The options as the frontend holds them now; an option it does not know keeps its default.
RetroOptions ReadOptions(retro_environment_t environment);

} // namespace tessel
