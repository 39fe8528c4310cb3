// The visible picture: what a screen shows of each frame. 240 lines of 256, 341 or 512 dots
// (by the colour encoder's dot clock), the display window placed in it where the timing
// registers put it, the border colour everywhere else.
#pragma once
#include "platform/FrameSink.h"

#include <cstdint>

namespace tessel {

constexpr int32_t PictureLines = MaxFrameHeight;
constexpr int32_t PictureMaxWidth = MaxFrameWidth;
extern uint16_t Picture[PictureLines][PictureMaxWidth];

// Where the display window lies in the picture.
struct PictureGeometry {
    int32_t width; // dots of a picture line: 256, 341 or 512
    int32_t left;  // picture column of display pixel 0; may lie outside the picture
    int32_t top;   // picture line of display line 0; may lie outside the picture
};
// The picture line of display line 0 for a VPR value.
int32_t PictureTop(uint16_t vpr);
PictureGeometry CurrentPictureGeometry();

// The border colour (entry $100's display colour) changes now, from `before` to `after`: the
// picture shows it from the dot the beam is at on.
void PictureBorderChanged(uint16_t before, uint16_t after);
// The colours were set all at once (reset, a loaded state, another pixel format): the border
// shows the table's colour everywhere until it next changes.
void PictureForgetBorderChanges();

// Fills the picture from the drawn display lines (FrameBuffer lines FirstDrawnLine to
// LastDrawnLine, which are the display lines the picture shows) and the border as the beam
// showed it, as the line that starts at cycle `lineStart` (the display's end line) begins.
void ComposePicture(int64_t lineStart);

} // namespace tessel
