#include "io/IO_Timer.h"

namespace tessel {
void TimerInstall() {}
void TimerTick() {}
} // namespace tessel
