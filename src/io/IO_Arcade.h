// The arcade card port of a console without the card: it keeps its place in the device table
// but claims no address, so probes read 255 like any unclaimed address.
#pragma once

namespace tessel {
void ArcadeInstall();
} // namespace tessel
