// CD-ROM port (placeholder until the device lands).
#pragma once

namespace tessel {
void CdInstall();
} // namespace tessel
