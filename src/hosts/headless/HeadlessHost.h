// The headless platform as the host for as long as the object lives: virtual clock, memory
// surface, scripted input and the given sound device (none: the machine runs silent). The
// colour table is built for the surface; afterwards only the system clock is left.
#pragma once
#include "hosts/headless/MemorySurface.h"
#include "hosts/headless/ScriptedInput.h"
#include "hosts/headless/VirtualClock.h"
#include "platform/Platform.h"

namespace tessel {

class HeadlessHost {
  public:
    explicit HeadlessHost(SoundDevice* sound = nullptr);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    VirtualClock clock;
    MemorySurface surface;
    ScriptedInput input;
};

} // namespace tessel
