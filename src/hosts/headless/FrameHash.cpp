#include "hosts/headless/Screenshot.h"

#include <cstdio>

namespace tessel {

uint64_t SurfaceHash(const uint16_t* pixels, int width, int height) {
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < width * height; ++i)
        for (int shift : {0, 8}) {
            hash ^= (pixels[i] >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    return hash;
}

std::string HashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace tessel
