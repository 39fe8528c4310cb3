#include "video/Picture.h"

#include "io/Clock.h"
#include "platform/FrameSink.h"
#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/VideoTiming.h"

#include <algorithm>
#include <cstring>

namespace tessel {

uint16_t Picture[PictureLines][PictureMaxWidth];

namespace {

// By dot clock: dots of a picture line, the picture column of the display start for HDS = 0
// (HDS counts tiles of 8 dots; at 5.37 MHz the usual HDS of 2 starts at the left edge), and how
// many master clocks sooner a colour written shows in the border than in the display (measured
// on the reference with writes in the middle of border lines).
struct DotClockMode {
    int32_t width, leftAtZeroHds, borderLead;
};
DotClockMode CurrentMode() {
    switch (PaletteDotClock()) {
    case DotClock5Mhz: return {256, -16, 12};
    case DotClock7Mhz: return {341, -30, 15};
    default: return {512, -88, 8};
    }
}

// The border colour's changes of the last frame or so, each at the master clock it was written,
// oldest first (a ring that holds two frames of a colour written every 8 cycles; past that the
// oldest are forgotten). Empty: the border showed one colour all along, the table's.
struct BorderChange {
    int64_t at;
    uint16_t colour;
};
constexpr int32_t BorderChangesKept = 32768; // a power of two
BorderChange BorderChanges[BorderChangesKept];
int32_t OldestChange = 0, ChangeCount = 0;
uint16_t ColourBeforeChanges = 0;

const BorderChange& Change(int32_t n) {
    return BorderChanges[(OldestChange + n) & (BorderChangesKept - 1)];
}

void DropOldestChange() {
    ColourBeforeChanges = Change(0).colour;
    OldestChange = (OldestChange + 1) & (BorderChangesKept - 1);
    --ChangeCount;
}

// Reads the changes forward: the colour of the border dot whose scan ends at `end` (a colour
// written during a dot shows from that dot on, as in the display).
struct BorderWalk {
    int32_t next = 0;
    uint16_t colour = ColourBeforeChanges;
    uint16_t At(int64_t end) {
        while (next < ChangeCount && Change(next).at < end)
            colour = Change(next++).colour;
        return colour;
    }
};

// When each border dot of the picture was scanned: the dot in column 0 of display line 0 ended
// at `firstDotEnd` (master clocks), a dot lasts `dot`. A dot the beam has not reached by `now`
// (the lines below the display, as the frame ends before them) shows what it showed a frame
// earlier.
struct BorderScan {
    int64_t firstDotEnd, now;
    int32_t dot;
    BorderWalk scanned, frameBefore;
    uint16_t At(int32_t line, int32_t column) {
        const int64_t end = firstDotEnd + line * MasterClocksPerLine + int64_t{column} * dot;
        return end <= now ? scanned.At(end) : frameBefore.At(end - MasterClocksPerFrame);
    }
};

void FillBorder(uint16_t* row, int32_t from, int32_t to, BorderScan* scan, int32_t line) {
    if (to <= from) return;
    if (!scan) {
        std::fill(row + from, row + to, DisplayColourTable[BorderSlot]);
        return;
    }
    for (int32_t column = from; column < to; ++column)
        row[column] = scan->At(line, column);
}

// Forgets the changes no later picture shows: those before the one in effect a frame ago (and
// that one too when it is the last: the table holds its colour).
void ForgetOldChanges(int64_t now) {
    const int64_t frameAgo = now - MasterClocksPerFrame;
    while (ChangeCount > 1 && Change(1).at <= frameAgo)
        DropOldestChange();
    if (ChangeCount == 1 && Change(0).at <= frameAgo) ChangeCount = 0;
}

} // namespace

int32_t PictureTop(uint16_t vpr) {
    // Display line 0 follows the vertical sync (VSW + 1 lines) and the start wait (VDS + 2);
    // the picture's first line is the 17th line after the sync starts.
    return (vpr & 0x1F) + (vpr >> 8) - 14;
}

PictureGeometry CurrentPictureGeometry() {
    const DotClockMode mode = CurrentMode();
    const int32_t hds = (Vdc.Registers[HSR] >> 8) & 0x7F;
    return {mode.width, mode.leftAtZeroHds + 8 * hds, PictureTop(Vdc.Registers[VPR])};
}

void PictureBorderChanged(uint16_t before, uint16_t after) {
    if (before == after) return;
    if (ChangeCount == 0) ColourBeforeChanges = before;
    if (ChangeCount == BorderChangesKept) DropOldestChange();
    BorderChanges[(OldestChange + ChangeCount) & (BorderChangesKept - 1)] = {
        ClockNow() * MasterClocksPerCycle, after};
    ++ChangeCount;
}

void PictureForgetBorderChanges() {
    ChangeCount = 0;
}

void ComposePicture(int64_t lineStart) {
    const PictureGeometry geometry = CurrentPictureGeometry();
    const int32_t displayWidth = DrawnWidth();
    // Display pixels [skip, skip + shown) land at picture columns [start, start + shown).
    const int32_t start = std::clamp(geometry.left, 0, geometry.width);
    const int32_t skip = start - geometry.left;
    const int32_t shown = std::clamp(displayWidth - skip, 0, geometry.width - start);
    const int64_t now = lineStart * MasterClocksPerCycle;
    const int32_t dot = MasterClocksPerDot();
    const int64_t displayStart =
        now - Vdc.DisplayEndLine * MasterClocksPerLine + DisplayStartCycles() * MasterClocksPerCycle;
    const int32_t lead = CurrentMode().borderLead;
    BorderScan scan{displayStart + int64_t{1 - geometry.left} * dot + lead, now, dot, {}, {}};
    BorderScan* changes = ChangeCount > 0 ? &scan : nullptr;
    for (int32_t y = 0; y < PictureLines; ++y) {
        uint16_t* row = Picture[y];
        const int32_t line = y - geometry.top;
        // A frame begun with both layers off shows the border in its display window too.
        if (line < Vdc.FirstDrawnLine || line > Vdc.LastDrawnLine || (changes && VdcTiming.BurstMode)) {
            FillBorder(row, 0, geometry.width, changes, line);
            continue;
        }
        FillBorder(row, 0, start, changes, line);
        if (shown > 0)
            std::memcpy(row + start, &FrameBuffer[line][FrameBufferMargin + skip],
                        static_cast<size_t>(shown) * 2);
        FillBorder(row, start + std::max(shown, 0), geometry.width, changes, line);
    }
    ForgetOldChanges(now);
}

} // namespace tessel
