// The background layer: the tile map drawn into FrameBuffer through the tile cache.
#pragma once
#include <cstdint>

namespace tessel {

// 256 lines of 416 slots; display pixel x of line d is slot 32 + x. Slots 0-31 are a left
// margin and the slots after 32 + 352 a right margin: pixels off either edge land there.
constexpr int FrameBufferLines = 256;
constexpr int FrameBufferPitch = 416;
constexpr int FrameBufferMargin = 32;
extern uint16_t FrameBuffer[FrameBufferLines][FrameBufferPitch];

void DrawBackgroundLines(int32_t first, int32_t last);
void RefreshTile(int32_t tile);

} // namespace tessel
