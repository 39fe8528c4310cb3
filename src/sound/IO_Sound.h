// Sound generator (placeholder until the device lands).
#pragma once

namespace tessel {
void SoundInstall();
} // namespace tessel
