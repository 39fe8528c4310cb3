// The 64 hardware sprites drawn over the background, and the sprite 0 collision test.
#pragma once
#include <cstdint>

namespace tessel {

void DrawSprites(int32_t first, int32_t end);
bool SpriteZeroCollides();
void RefreshSpritePattern(int32_t pattern);

} // namespace tessel
