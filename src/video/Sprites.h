// The 64 hardware sprites drawn over the background, and the sprite 0 collision test.
#pragma once
#include <cstdint>

namespace tessel {

// Packed rows of every sprite pattern, in the nibble order of TileCache: word 2r + 1 holds
// pixels 0-7 of row r, word 2r pixels 8-15. Valid while SpriteDirty[pattern] is clear.
extern uint32_t SpriteCache[512][32];

// Draws every sprite's rows on display lines first to end - 1 over the background there.
// Pattern numbers 512-1023 wrap to 0-511, as VRAM addresses past the last word do.
void DrawSprites(int32_t first, int32_t end);
bool SpriteZeroCollides();
void RefreshSpritePattern(int32_t pattern);

} // namespace tessel
