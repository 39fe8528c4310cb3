// The colour encoder through its ports: entries, address, colour conversion, clearing, state.
#include "support/Machine.h"
#include "support/StateBlocks.h"
#include "unit/video/VdcTestSupport.h"

#include <algorithm>

namespace tessel::test {
namespace {

using Palette = VideoTest;

struct ColourCase {
    uint32_t red, green, blue;
    uint16_t colour, pixel;
};

TEST_F(Palette, ColoursConvertToTheSurfaceFormat) {
    const ColourCase cases[] = {
        {0xF800, 0x07E0, 0x001F, 0x1FF, 0xE71C}, {0xF800, 0x07E0, 0x001F, 0x038, 0xE000},
        {0xF800, 0x07E0, 0x001F, 0x1C0, 0x0700}, {0xF800, 0x07E0, 0x001F, 0x007, 0x001C},
        {0xF800, 0x07E0, 0x001F, 0x049, 0x2104}, {0x7C00, 0x03E0, 0x001F, 0x1FF, 0x739C},
    };
    for (const ColourCase& c : cases) {
        BuildColourTable(c.red, c.green, c.blue);
        SetColour(1, c.colour);
        EXPECT_EQ(DisplayColourTable[1], c.pixel)
            << std::hex << "colour " << c.colour << " red mask " << c.red;
    }
}

// The table is rebuilt from the entries: every written slot changes format at once.
TEST_F(Palette, RebuildingTheTableConvertsTheHeldEntries) {
    BuildColourTable(0x7C00, 0x03E0, 0x001F);
    SetColour(0, 0x1FF);
    SetColour(300, 0x038);
    EXPECT_EQ(DisplayColourTable[0], 0x739C);
    BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
    EXPECT_EQ(DisplayColourTable[0], 0xE71C);
    EXPECT_EQ(DisplayColourTable[240], 0xE71C);
    EXPECT_EQ(DisplayColourTable[300], 0xE000);
}

// Masks no 16-bit surface has: an empty mask drops its component, a field narrower than three
// bits keeps the component's top bits.
TEST_F(Palette, OddMasksNeitherHangNorShiftNegatively) {
    BuildColourTable(0, 0x0C, 0x03);
    SetColour(1, 0x1FF);
    EXPECT_EQ(DisplayColourTable[1], 0x0F);
    BuildColourTable(0x80000000u, 0, 0);
    SetColour(1, 0x038);
    EXPECT_EQ(DisplayColourTable[1], 0);
}

struct SlotCase {
    uint16_t entry;
    std::vector<int> changed; // slots that take the entry's colour; no other slot changes
};

TEST_F(Palette, ColourZeroSlotsFollowTheBackdrop) {
    const SlotCase cases[] = {
        {0, {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240}},
        {16, {}},
        {256, {256}}, // the border colour
        {272, {}},
        {257, {257}},
        {15, {15}},
    };
    for (const SlotCase& c : cases) {
        PaletteReset();
        SetColour(c.entry, 0x1FF);
        for (int slot = 0; slot < 512; ++slot) {
            bool expected = std::find(c.changed.begin(), c.changed.end(), slot) != c.changed.end();
            EXPECT_EQ(DisplayColourTable[slot], expected ? 0xE71C : 0)
                << "entry " << c.entry << " slot " << slot;
        }
    }
}

TEST_F(Palette, AddressWrapsAfterTheLastEntry) {
    Out(0x0402, 0xFF);
    Out(0x0403, 0x03);
    EXPECT_EQ(In(0x0403), 1);
    EXPECT_EQ(In(0x0402), 0xFF);
    Out(0x0404, 0x38);
    Out(0x0405, 0xFF); // only bit 0 of the high byte is kept
    EXPECT_EQ(DisplayColourTable[511], 0xE400);
    EXPECT_EQ(In(0x0402), 0);
    EXPECT_EQ(In(0x0403), 0);
    Out(0x0402, 0xFF);
    Out(0x0403, 0x01);
    EXPECT_EQ(In(0x0404), 0x38);
    EXPECT_EQ(In(0x0405), 0x01);
}

TEST_F(Palette, OnlyTheHighByteAdvancesTheAddress) {
    SetColour(5, 0x123);
    SetColour(6, 0x0AB);
    Out(0x0402, 5);
    Out(0x0403, 0);
    EXPECT_EQ(In(0x0404), 0x23);
    EXPECT_EQ(In(0x0404), 0x23);
    EXPECT_EQ(In(0x0405), 0x01);
    EXPECT_EQ(In(0x0404), 0xAB);
    Out(0x0404, 0x07); // the low byte alone updates the colour with the held high byte
    EXPECT_EQ(In(0x0402), 6);
    EXPECT_EQ(In(0x0405), 0x00);
    EXPECT_EQ(DisplayColourTable[6], 0x001C);
}

// As on the reference: a program that selects the dot clock again keeps its colours.
TEST_F(Palette, ControlWritesKeepTheColoursAndTheAddress) {
    SetColour(9, 0x1FF);
    Out(0x0402, 0x21);
    for (uint8_t control : {0x04, 0x00, 0x81, 0x00}) {
        Out(0x0400, control);
        EXPECT_EQ(DisplayColourTable[9], 0xE71C) << int{control};
        EXPECT_EQ(In(0x0402), 0x21) << int{control};
    }
    Out(0x0402, 9);
    EXPECT_EQ(In(0x0404), 0xFF);
}

class PaletteState : public Palette {
  protected:
    static std::vector<uint8_t> Save() { return SavedBlocks({&PaletteStateBlock}); }
    static bool Load(const std::vector<uint8_t>& bytes) { return LoadedBlocks({&PaletteStateBlock}, bytes); }
};

TEST_F(PaletteState, LoadRebuildsTheDisplayColours) {
    SetColour(0, 0x049);
    SetColour(300, 0x1C0);
    Out(0x0402, 0x34);
    auto block = Save();
    ASSERT_EQ(block.size(), 1027u);
    EXPECT_EQ(block[1 + 300 * 2], 0xC0);
    EXPECT_EQ(block[1 + 300 * 2 + 1], 0x01);
    EXPECT_EQ(block[1025], 0x34);
    PaletteReset();
    ASSERT_TRUE(Load(block));
    for (int slot = 0; slot < 256; slot += 16)
        EXPECT_EQ(DisplayColourTable[slot], 0x2104) << slot;
    EXPECT_EQ(DisplayColourTable[300], 0x0700);
    EXPECT_EQ(In(0x0402), 0x34);
}

TEST_F(PaletteState, AddressPastTheLastEntryRejectsTheBlock) {
    auto block = Save();
    block[1026] = 0x02; // address 512 and above
    EXPECT_FALSE(Load(block));
    EXPECT_LT(In(0x0403), 2);
    block.resize(1000);
    EXPECT_FALSE(Load(block));
}

} // namespace
} // namespace tessel::test
