// The console's memory as frontends see it (cheats, RAM search, achievements): the physical
// address space of 21 bits, 8-KB banks, work RAM in bank $F8 (mirrored in $F9-$FB).
#pragma once
#include "hosts/libretro/LibretroApi.h"

namespace tessel {

// After a game is loaded: its ROM banks as they are mapped at power-on, and the RAM.
void DeclareMemoryMap(retro_environment_t environment);

} // namespace tessel
