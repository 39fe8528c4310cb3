// The sound output: every change of the generator's state goes to the platform's sound device
// stamped with the cycle it was written at, and the run loop's lines tell the device how far
// emulated time has come, so that it renders the channels in emulated time. Without a device
// every routine here returns at once and the machine runs silent.
#pragma once
#include "platform/Platform.h"

#include <cstdint>

namespace tessel {

extern bool SoundAvailable; // a device was there, and initialised, at install

// The device's time: emulated cycles run since install, as of the last SoundClock or pause. The
// machine's clock may jump while paused (a reset, a state loaded); the device's time never does.
uint64_t SoundNow();

// The run loop, at every line: emulated time has reached ClockNow().
void SoundClock();

// The generator's state changed: `field` of channel `c` (wave index `index` for Wave).
void SoundChanged(SoundField field, int c = 0, int index = 0);
// A direct-output write: channel `c` now puts out `level` (0-31).
void SoundLevel(int c, uint8_t level);
// Every field of every channel, as after a reset or a state load.
void SoundChangedAll();

void SoundOutputInstall(); // notes the device
void SoundPause();         // everything up to now is rendered
void SoundFollowClock();   // the clock was set anew (power-on, a state loaded): time goes on from it
// Frames run ahead are not heard: from SoundHold on nothing reaches the device, and SoundRelease
// takes the output back to the moment held (the machine has gone back there too).
void SoundHold();
void SoundRelease();

} // namespace tessel
