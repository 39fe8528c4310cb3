// Timer (placeholder until the device lands).
#pragma once

namespace tessel {
void TimerInstall();
void TimerTick();
} // namespace tessel
