#include "sound/IO_Sound.h"

namespace tessel {
void SoundInstall() {}
} // namespace tessel
