#include "video/Sprites.h"

#include "video/Background.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessel {

uint32_t SpriteCache[512][32];

namespace {

// Attribute word bits.
constexpr uint16_t InFront = 0x0080, Wide = 0x0100, FlipX = 0x0800, FlipY = 0x8000;

// How a sprite meets the background: in front; behind; or behind and also restoring the
// background over a front sprite drawn earlier in the same call.
enum class Layer { Front, Behind, BehindRestore };

struct Sprite {
    int32_t x, y;
    int32_t height;
    uint32_t cellRows;    // minus one: 0, 1 or 3
    uint32_t cellColumns; // minus one: 0 or 1
    uint32_t base;        // first pattern
    bool flipY;
    const uint32_t* pairs; // PairColours of its palette
};

// A sprite table entry, copied out of the packed state record: words Y, X, pattern, attributes.
using Entry = std::array<uint16_t, 4>;

Entry ReadEntry(int i) {
    Entry entry;
    std::memcpy(entry.data(), Vdc.SpriteTable[i], sizeof entry);
    return entry;
}

struct PatternRow {
    uint32_t left, right; // packed pixels 0-7 and 8-15
    uint32_t opaque;      // bit 15 = pixel 0
};

constexpr uint32_t Reverse16(uint32_t v) {
    v = (v & 0x5555) << 1 | (v >> 1 & 0x5555);
    v = (v & 0x3333) << 2 | (v >> 2 & 0x3333);
    v = (v & 0x0F0F) << 4 | (v >> 4 & 0x0F0F);
    return (v & 0x00FF) << 8 | (v >> 8 & 0x00FF);
}

// Lane masks of four slots from four bits, bit 3 for the leftmost slot (the low lane).
constexpr std::array<uint64_t, 16> LaneMasks = [] {
    std::array<uint64_t, 16> masks{};
    for (int bits = 0; bits < 16; ++bits)
        for (int lane = 0; lane < 4; ++lane)
            if (bits & (8 >> lane)) masks[bits] |= uint64_t{0xFFFF} << (16 * lane);
    return masks;
}();

constexpr uint64_t ReverseLanes(uint64_t v) {
    v = v >> 32 | v << 32;
    return (v >> 16 & 0x0000FFFF0000FFFF) | (v & 0x0000FFFF0000FFFF) << 16;
}

// Writes the groups of `colours` (in screen order) into 16 slots where `mask` (bit 15 = the
// leftmost slot) is set, four slots at a time and without branches: opacity follows no
// pattern a branch predictor could learn.
void BlendCellRow(uint16_t* slot, const uint64_t* colours, uint32_t mask) {
    for (int group = 0; group < 4; ++group, slot += 4) {
        const uint64_t lanes = LaneMasks[(mask >> (12 - 4 * group)) & 15];
        uint64_t pixels;
        std::memcpy(&pixels, slot, 8);
        pixels = (colours[group] & lanes) | (pixels & ~lanes);
        std::memcpy(slot, &pixels, 8);
    }
}

// One 16-pixel cell row on one line. background: the opacity of the 16 background pixels
// under the cell (bit 15 = leftmost), restore: their colours.
template <bool Flip, Layer L>
void DrawCellRow(uint16_t* slot, const PatternRow& row, const uint32_t* pairs, uint32_t background,
                 const uint16_t* restore) {
    const ColourGroups left = RowColours(row.left, pairs), right = RowColours(row.right, pairs);
    const uint64_t colours[4] = {
        Flip ? ReverseLanes(right.second) : left.first, Flip ? ReverseLanes(right.first) : left.second,
        Flip ? ReverseLanes(left.second) : right.first, Flip ? ReverseLanes(left.first) : right.second};
    const uint32_t opaque = Flip ? Reverse16(row.opaque) : row.opaque;
    BlendCellRow(slot, colours, L == Layer::Front ? opaque : opaque & ~background);
    if constexpr (L == Layer::BehindRestore) {
        uint64_t restored[4];
        std::memcpy(restored, restore, sizeof restored);
        BlendCellRow(slot, restored, opaque & background);
    }
}

template <bool Flip, Layer L> void DrawSprite(const Sprite& sprite, int32_t first, int32_t end) {
    const int32_t scrollX = Vdc.Registers[BXR];
    const int32_t top = std::max(first, sprite.y), bottom = std::min(end, sprite.y + sprite.height);
    for (int32_t line = top; line < bottom; ++line) {
        const uint32_t n = static_cast<uint32_t>(line - sprite.y);
        const uint32_t cellRow = sprite.flipY ? sprite.cellRows - (n >> 4) : n >> 4;
        const uint32_t row = sprite.flipY ? 15 - (n & 15) : n & 15;
        const uint32_t mapLine = static_cast<uint32_t>(Vdc.Registers[BYR] + line - Vdc.ByrReferenceLine);
        for (uint32_t column = 0; column <= sprite.cellColumns; ++column) {
            const uint32_t pattern = (sprite.base + 2 * cellRow + column) & 511;
            const uint16_t* planes = &Vram[pattern * 64 + row];
            const PatternRow bits{SpriteCache[pattern][2 * row + 1], SpriteCache[pattern][2 * row],
                                  static_cast<uint32_t>(planes[0] | planes[16] | planes[32] | planes[48])};
            if (!bits.opaque) continue;
            const int32_t x =
                sprite.x + 16 * static_cast<int32_t>(Flip ? sprite.cellColumns - column : column);
            uint16_t* slot = &FrameBuffer[line][FrameBufferMargin + x];
            if constexpr (L == Layer::Front) {
                DrawCellRow<Flip, L>(slot, bits, sprite.pairs, 0, nullptr);
            } else {
                const int32_t mapX = scrollX + x;
                const uint32_t background =
                    (BackgroundOpacity24(mapX >> 3, mapLine) >> (8 - (mapX & 7))) & 0xFFFF;
                const uint32_t opaque = Flip ? Reverse16(bits.opaque) : bits.opaque;
                if (L == Layer::BehindRestore && (opaque & background)) {
                    uint16_t colours[24];
                    BackgroundColours24(mapX >> 3, mapLine, colours);
                    DrawCellRow<Flip, Layer::BehindRestore>(slot, bits, sprite.pairs, background,
                                                            colours + (mapX & 7));
                } else {
                    DrawCellRow<Flip, Layer::Behind>(slot, bits, sprite.pairs, background, nullptr);
                }
            }
        }
    }
}

using SpriteRoutine = void (*)(const Sprite&, int32_t, int32_t);
constexpr SpriteRoutine SpriteRoutines[2][3] = {
    {DrawSprite<false, Layer::Front>, DrawSprite<false, Layer::Behind>,
     DrawSprite<false, Layer::BehindRestore>},
    {DrawSprite<true, Layer::Front>, DrawSprite<true, Layer::Behind>, DrawSprite<true, Layer::BehindRestore>},
};

void RefreshPatterns(const Sprite& sprite) {
    for (uint32_t row = 0; row <= sprite.cellRows; ++row)
        for (uint32_t column = 0; column <= sprite.cellColumns; ++column) {
            const uint32_t pattern = (sprite.base + 2 * row + column) & 511;
            if (SpriteDirty[pattern]) {
                SpriteDirty[pattern] = 0;
                RefreshSpritePattern(static_cast<int32_t>(pattern));
            }
        }
}

// An entry's place and cells (less one).
int32_t TopOf(const Entry& entry) {
    return (entry[0] & 0x3FF) - 64;
}
int32_t LeftOf(const Entry& entry) {
    return (entry[1] & 0x3FF) - 32;
}
uint32_t CellRowsOf(const Entry& entry) {
    const uint32_t heightCode = (entry[3] >> 12) & 3;
    return heightCode | heightCode >> 1;
}
uint32_t CellColumnsOf(const Entry& entry) {
    return (entry[3] & Wide) ? 1 : 0;
}

// Whether an entry's sprite meets lines [first, end) inside the display's width, from its words
// alone: lines drawn a few at a time meet few of the 64, and this is much less than decoding.
bool Meets(const Entry& entry, int32_t first, int32_t end, int32_t width) {
    const int32_t top = TopOf(entry), left = LeftOf(entry);
    const int32_t height = 16 * static_cast<int32_t>(CellRowsOf(entry) + 1);
    const int32_t spriteWidth = 16 * static_cast<int32_t>(CellColumnsOf(entry) + 1);
    return top < end && top + height >= first && left < width && left + spriteWidth >= 0;
}

Sprite Decode(const Entry& entry) {
    const uint16_t attributes = entry[3];
    Sprite sprite{};
    sprite.y = TopOf(entry);
    sprite.x = LeftOf(entry);
    sprite.cellRows = CellRowsOf(entry);
    sprite.cellColumns = CellColumnsOf(entry);
    sprite.height = 16 * static_cast<int32_t>(sprite.cellRows + 1);
    sprite.base = ((entry[2] & 0x7FFu) >> 1) & ~(2 * sprite.cellRows + sprite.cellColumns);
    sprite.flipY = attributes & FlipY;
    sprite.pairs = PairColours[16 + (attributes & 15)];
    return sprite;
}

// Raw collision box of a sprite table entry: no masking, no offsets.
struct Box {
    int32_t left, top, right, bottom;
};

Box CollisionBox(const Entry& entry) {
    const int32_t left = entry[1], top = entry[0];
    return {left, top, left + 16 * (((entry[3] >> 8) & 1) + 1), top + 16 * (((entry[3] >> 12) & 3) + 1)};
}

} // namespace

void RefreshSpritePattern(int32_t pattern) {
    const uint16_t* words = &Vram[(static_cast<uint32_t>(pattern) & 511) * 64];
    uint32_t* packed = SpriteCache[pattern & 511];
    for (int row = 0; row < 16; ++row) {
        const uint32_t p0 = words[row], p1 = words[16 + row], p2 = words[32 + row], p3 = words[48 + row];
        packed[2 * row] = PackPlanes(p0, p1, p2, p3);
        packed[2 * row + 1] = PackPlanes(p0 >> 8, p1 >> 8, p2 >> 8, p3 >> 8);
    }
}

void DrawSprites(int32_t first, int32_t end) {
    first = std::max(first, 0);
    end = std::min(end, FrameBufferLines);
    if (end <= first) return;
    const int32_t width = DrawnWidth();
    const bool backgroundOn = Vdc.Registers[CR] & CrBackground;
    bool frontDrawn = false;
    UpdatePairColours();
    for (int i = 63; i >= 0; --i) {
        const Entry entry = ReadEntry(i);
        if (!Meets(entry, first, end, width)) continue;
        const Sprite sprite = Decode(entry);
        RefreshPatterns(sprite);
        const bool front = (entry[3] & InFront) || !backgroundOn;
        const Layer layer = front ? Layer::Front : frontDrawn ? Layer::BehindRestore : Layer::Behind;
        SpriteRoutines[(entry[3] & FlipX) ? 1 : 0][static_cast<int>(layer)](sprite, first, end);
        frontDrawn = frontDrawn || front;
    }
}

bool SpriteZeroCollides() {
    const Box zero = CollisionBox(ReadEntry(0));
    for (int i = 1; i < 64; ++i) {
        const Box other = CollisionBox(ReadEntry(i));
        if (other.left < zero.right && other.right > zero.left && other.top < zero.bottom &&
            other.bottom > zero.top)
            return true;
    }
    return false;
}

} // namespace tessel
