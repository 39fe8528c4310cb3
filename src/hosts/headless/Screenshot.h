// Turning the presented RGB565 surface into a PNG file and a stable hash.
#pragma once
#include <cstdint>
#include <string>

namespace tessel {

// FNV-1a over the pixels, low byte first: the same picture gives the same hash on every host.
uint64_t SurfaceHash(const uint16_t* pixels, int width, int height);
std::string HashText(uint64_t hash);
// Builds without libpng (the Windows cross build) write no screenshots.
#ifdef TESSEL_NO_SCREENSHOTS
constexpr bool ScreenshotsBuilt = false;
#else
constexpr bool ScreenshotsBuilt = true;
#endif
// Writes 8-bit RGB (each field widened by repeating its top bits). False when it cannot.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height);

} // namespace tessel
