#include "hosts/headless/HeadlessHost.h"

#include "video/IO_Palette.h"

namespace tessel {

HeadlessHost::HeadlessHost(SoundDevice* sound) {
    Platform& host = Host();
    host.clock = &clock;
    host.display = &surface;
    host.input = &input;
    host.sound = sound;
    BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
}

HeadlessHost::~HeadlessHost() {
    Host() = Platform{&SystemClock()};
}

} // namespace tessel
