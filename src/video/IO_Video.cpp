#include "video/IO_Video.h"

namespace tessel {
void VdcInstall() {}
void VdcLine() {}
} // namespace tessel
