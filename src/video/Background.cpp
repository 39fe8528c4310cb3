#include "video/Background.h"

namespace tessel {

uint16_t FrameBuffer[FrameBufferLines][FrameBufferPitch];

void DrawBackgroundLines(int32_t, int32_t) {}
void RefreshTile(int32_t) {}

} // namespace tessel
