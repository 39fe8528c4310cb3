// The sound output: every change of the generator's state goes to the platform's sound device
// stamped with its emulated cycle, and the run loop's clocks tell the device how far emulated
// time has come, so that it renders the channels in emulated time. Without a device every
// routine here returns at once and the machine runs silent.
#pragma once
#include "platform/Platform.h"

#include <cstdint>

namespace tessel {

extern bool SoundAvailable; // a device was there, and initialised, at install

// Emulated cycles since install, as of the last SoundClock; changes made in between are
// stamped with it (the start of the processor slice that made them).
uint64_t SoundNow();

// The run loop, after every line and timer tick: emulated time has reached CycleCounter.
void SoundClock();

// The generator's state changed: `field` of channel `c` (wave index `index` for Wave).
void SoundChanged(SoundField field, int c = 0, int index = 0);
// A direct-output write: channel `c` now puts out `level` (0-31).
void SoundLevel(int c, uint8_t level);
// Every field of every channel, as after a reset or a state load.
void SoundChangedAll();

void SoundOutputInstall(); // notes the device
void SoundPause();         // everything up to now is rendered
void SoundResume();        // time goes on from the processor's counter as it is now
// Frames run ahead are not heard: from SoundHold on nothing reaches the device, and SoundRelease
// takes the output back to the moment held (the machine has gone back there too).
void SoundHold();
void SoundRelease();

} // namespace tessel
