#include "io/IO_Arcade.h"

namespace tessel {
void ArcadeInstall() {}
} // namespace tessel
