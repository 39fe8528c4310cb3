#include "io/IO_CDROM.h"

namespace tessel {
void CdInstall() {}
} // namespace tessel
