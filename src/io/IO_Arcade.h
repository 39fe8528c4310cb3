// Arcade (placeholder until the device lands).
#pragma once

namespace tessel {
void ArcadeInstall();
} // namespace tessel
