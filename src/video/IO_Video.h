// Video controller (placeholder until the device lands).
#pragma once

namespace tessel {
void VdcInstall();
void VdcLine();
} // namespace tessel
