#include "video/Sprites.h"

namespace tessel {

void DrawSprites(int32_t, int32_t) {}
bool SpriteZeroCollides() { return false; }
void RefreshSpritePattern(int32_t) {}

} // namespace tessel
