// The video controller's ports, registers, VRAM, copy, display lines and state block.
#include "support/Machine.h"
#include "support/StateBlocks.h"
#include "unit/video/VdcTestSupport.h"

#include <cstring>

namespace tessel::test {
namespace {

using VdcPorts = VideoTest;

TEST_F(VdcPorts, RegisterSelectIgnoresNumbersAboveNineteen) {
    const struct {
        uint8_t written;
        int selected;
    } cases[] = {{0x25, 5}, {0x14, 5}, {0x3F, 5}, {0x13, 19}, {0x1F, 19}, {0xE9, 9}};
    for (const auto& c : cases) {
        Out(0x0000, c.written);
        EXPECT_EQ(+Vdc.SelectedRegister, c.selected) << std::hex << int(c.written);
    }
    // Data writes reach the selected register.
    Out(0x0002, 0x50);
    Out(0x0003, 0x12);
    EXPECT_EQ(+Vdc.Registers[MWR], 0x1250);
    EXPECT_EQ(In(0x0002), 0x50);
    EXPECT_EQ(In(0x0003), 0x12);
    EXPECT_EQ(In(0x0001), 0);
}

TEST_F(VdcPorts, WritesFollowTheIncrementAndWrapTheWriteAddress) {
    const struct {
        uint16_t cr, start;
        uint16_t firstWord, nextAddress;
    } cases[] = {
        {0x0000, 0x1234, 0x1234, 0x1235}, {0x0800, 0x7FF0, 0x7FF0, 0x0010}, {0x1000, 0x7FFF, 0x7FFF, 0x003F},
        {0x1800, 0x0100, 0x0100, 0x0180}, {0x0000, 0x8005, 0x0005, 0x0006}, {0x0000, 0xFFFF, 0x7FFF, 0x0000},
    };
    for (const auto& c : cases) {
        VdcReset();
        SetReg(CR, c.cr);
        VramWritten = false;
        WriteVram(c.start, 0xBEEF);
        EXPECT_EQ(Vram[c.firstWord], 0xBEEF) << std::hex << c.start;
        EXPECT_EQ(+Vdc.Registers[MAWR], c.nextAddress) << std::hex << c.start;
        EXPECT_EQ(TileDirty[c.firstWord >> 4], 255);
        EXPECT_TRUE(VramWritten);
    }
}

// A screen clear writes the low byte once and then only high bytes.
TEST_F(VdcPorts, TheWriteLatchKeepsItsLowByteForLaterHighBytes) {
    SetReg(MAWR, 0x0200);
    Select(VWR);
    Out(0x0002, 0x34);
    Out(0x0003, 0x12);
    Out(0x0003, 0x56);
    Out(0x0003, 0x78);
    EXPECT_EQ(Vram[0x200], 0x1234);
    EXPECT_EQ(Vram[0x201], 0x5634);
    EXPECT_EQ(Vram[0x202], 0x7834);
    Out(0x0002, 0x9A);
    Out(0x0003, 0xBC);
    EXPECT_EQ(Vram[0x203], 0xBC9A);
}

TEST_F(VdcPorts, ReadsAdvanceOnTheHighByteAndWrapAtSixteenBits) {
    Vram[0x7FFF] = 0xA1B2;
    Vram[0x0000] = 0xC3D4;
    SetReg(MARR, 0x7FFF);
    Select(VWR);
    EXPECT_EQ(In(0x0002), 0xB2);
    EXPECT_EQ(In(0x0002), 0xB2);
    EXPECT_EQ(In(0x0003), 0xA1);
    EXPECT_EQ(+Vdc.Registers[MARR], 0x8000);
    EXPECT_EQ(In(0x0002), 0xD4); // $8000 reads word 0
    SetReg(MARR, 0xFFFF);
    Select(VWR);
    EXPECT_EQ(In(0x0003), 0xA1);
    EXPECT_EQ(+Vdc.Registers[MARR], 0x0000);
}

TEST_F(VdcPorts, ScrollRegistersKeepTheirWidth) {
    SetReg(BXR, 0xFFFF);
    SetReg(BYR, 0xFFFF);
    EXPECT_EQ(+Vdc.Registers[BXR], 0x3FF);
    EXPECT_EQ(+Vdc.Registers[BYR], 0x1FF);
}

struct CopyCase {
    uint16_t sour, desr, lenr;
    int copied;
    uint16_t sourAfter, desrAfter;
};

TEST_F(VdcPorts, VramCopyStopsAtTheEndOfVramButAddressesAdvance) {
    const CopyCase cases[] = {
        {0x1000, 0x2008, 0x000F, 16, 0x1010, 0x2018}, {0x1000, 0x7FF8, 0x00FF, 8, 0x1100, 0x80F8},
        {0x7FFC, 0x1000, 0x000F, 4, 0x800C, 0x1010},  {0x1000, 0x8000, 0x0003, 0, 0x1004, 0x8004},
        {0xFFF0, 0x0000, 0x001F, 0, 0x0010, 0x0020},  {0x0000, 0x0000, 0xFFFF, 32768, 0x0000, 0x0000},
    };
    for (const CopyCase& c : cases) {
        VdcReset();
        for (int i = 0; i < VramWords; ++i)
            Vram[i] = static_cast<uint16_t>(i ^ 0x5555);
        std::memset(TileDirty, 0, sizeof TileDirty);
        IrqStatus = 0;
        In(0x0000);
        SetReg(SOUR, c.sour);
        SetReg(DESR, c.desr);
        SetReg(LENR, c.lenr);
        RunVramCopy();
        for (int i = 0; i < c.copied; ++i)
            ASSERT_EQ(Vram[c.desr + i], (c.sour + i) ^ 0x5555) << std::hex << c.sour << " word " << i;
        if (c.desr + c.copied < VramWords && c.desr != c.sour) {
            EXPECT_EQ(Vram[c.desr + c.copied], (c.desr + c.copied) ^ 0x5555) << "copied past the end";
        }
        int tilesMarked = 0;
        for (uint8_t flag : TileDirty)
            tilesMarked += flag == 255;
        EXPECT_EQ(tilesMarked, c.copied ? ((c.desr + c.copied - 1) >> 4) - (c.desr >> 4) + 1 : 0);
        EXPECT_EQ(+Vdc.Registers[SOUR], c.sourAfter);
        EXPECT_EQ(+Vdc.Registers[DESR], c.desrAfter);
        EXPECT_EQ(+Vdc.Registers[LENR], c.lenr);
        EXPECT_EQ(In(0x0000) & StatusVramCopyEnd, StatusVramCopyEnd);
        EXPECT_EQ(IrqStatus, 0);
    }
}

TEST_F(VdcPorts, OverlappingCopyReadsTheWholeSourceFirst) {
    for (int i = 0; i < 8; ++i)
        Vram[0x100 + i] = static_cast<uint16_t>(i + 1);
    SetReg(SOUR, 0x100);
    SetReg(DESR, 0x102);
    SetReg(LENR, 7);
    RunVramCopy();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Vram[0x102 + i], i + 1);
}

TEST_F(VdcPorts, MemoryWidthSetsTheMapGeometry) {
    const struct {
        uint8_t mwr;
        int width, height, log2;
    } cases[] = {
        {0x00, 32, 32, 5}, {0x10, 64, 32, 6}, {0x30, 128, 32, 7}, {0x50, 64, 64, 6}, {0x7F, 128, 64, 7}};
    for (const auto& c : cases) {
        std::memset(TileDirty, 0, sizeof TileDirty);
        std::memset(SpriteDirty, 0, sizeof SpriteDirty);
        SetReg(MWR, c.mwr);
        const VdcState& s = Vdc;
        EXPECT_EQ(+s.BatWidth, c.width) << std::hex << int(c.mwr);
        EXPECT_EQ(+s.BatHeight, c.height) << std::hex << int(c.mwr);
        EXPECT_EQ(+s.BatWidthLog2, c.log2);
        EXPECT_EQ(+s.BatColumnMask, c.width - 1);
        EXPECT_EQ(+s.BatRowBaseMask, ~(c.width - 1));
        EXPECT_EQ(+s.BatRowMask, c.height - 1);
        EXPECT_EQ(TileDirty[2047], 255);
        EXPECT_EQ(SpriteDirty[0], 255);
    }
}

// Widths above 512 pixels, the widest picture, are cut to it.
TEST_F(VdcPorts, DisplayWidthComesFromHdr) {
    const struct {
        uint16_t hdr;
        int width, tiles;
    } cases[] = {{0x001F, 256, 33}, {0x002B, 352, 45}, {0x0000, 8, 2},
                 {0x003F, 512, 65}, {0x0A40, 512, 65}, {0x00FF, 512, 65}};
    for (const auto& c : cases) {
        SetReg(HDR, c.hdr);
        EXPECT_EQ(+Vdc.DisplayWidth, c.width) << std::hex << c.hdr;
        EXPECT_EQ(+Vdc.TilesPerLine, c.tiles) << std::hex << c.hdr;
        EXPECT_EQ(+Vdc.Registers[HDR], c.hdr);
    }
}

// The drawn lines are the display lines the 240-line picture shows: display line 0 lies on
// picture line VSW + VDS - 14 (VPR's low five bits and high byte).
TEST_F(VdcPorts, DisplayHeightAndPositionGiveTheDrawnLines) {
    const struct {
        int vdw;
        uint16_t vpr;
        int first, last, dmaEnd;
    } cases[] = {{239, 0x0F02, 0, 236, 244},  {239, 0x0D07, 0, 233, 244},  {223, 0x0D07, 0, 223, 228},
                 {239, 0x0000, 14, 239, 244}, {255, 0x0000, 14, 253, 260}, {0, 0x0F02, 0, 0, 5},
                 {261, 0x0500, 9, 248, 262},  {511, 0x0000, 14, 253, 262}, {100, 0xFF1F, 0, -33, 105}};
    for (const auto& c : cases) {
        SetReg(VPR, c.vpr);
        SetReg(VDW, 0x0000);
        Out(0x0002, c.vdw & 0xFF);
        EXPECT_EQ(+Vdc.DisplayEndLine, c.vdw & 0xFF) << "the low byte alone takes effect";
        EXPECT_EQ(+Vdc.VdwLines, (c.vdw & 0xFF) + 1);
        Out(0x0003, static_cast<uint8_t>(c.vdw >> 8));
        const VdcState& s = Vdc;
        EXPECT_EQ(+s.DisplayEndLine, c.vdw);
        EXPECT_EQ(+s.FirstDrawnLine, c.first) << c.vdw;
        EXPECT_EQ(+s.LastDrawnLine, c.last) << c.vdw;
        EXPECT_EQ(+s.SpriteDmaEndLine, c.dmaEnd) << c.vdw;
        EXPECT_EQ(+s.VdwLines, c.vdw + 1);
        SetReg(VPR, 0x0000);
        EXPECT_EQ(+s.FirstDrawnLine, 14) << "a VPR write alone moves the drawn lines";
        EXPECT_EQ(+s.LastDrawnLine, std::min(c.vdw, 253));
        SetDisplayHeight(255);
    }
}

TEST_F(VdcPorts, ResetPointsTheDataPortAtRegisterZero) {
    SetReg(MWR, 0x50);
    SetReg(HDR, 0x2B);
    Select(RCR);
    VdcReset();
    Out(0x0002, 0x34);
    Out(0x0003, 0x12);
    const VdcState& s = Vdc;
    EXPECT_EQ(+s.Registers[MAWR], 0x1234);
    EXPECT_EQ(+s.Registers[RCR], 0);
    EXPECT_EQ(+s.DisplayEndLine, 255);
    EXPECT_EQ(+s.FirstDrawnLine, 14); // VPR 0: display line 14 on picture line 0
    EXPECT_EQ(+s.LastDrawnLine, 253);
    EXPECT_EQ(+s.SpriteDmaEndLine, 260);
    // The reset keeps the geometry of the last MWR and HDR writes.
    EXPECT_EQ(+s.BatWidth, 64);
    EXPECT_EQ(+s.DisplayWidth, 352);
}

TEST_F(VdcPorts, StatusReadClearsIt) {
    SetReg(SOUR, 0);
    SetReg(LENR, 0);
    RunVramCopy();
    In(0x0000);
    SetReg(LENR, 0);
    RunVramCopy();
    SetReg(SATB, 0x7F00);
    EXPECT_EQ(In(0x0000), StatusVramCopyEnd);
    EXPECT_EQ(In(0x0000), 0);
}

class VdcBlock : public VideoTest {
  protected:
    static std::vector<uint8_t> Save() { return SavedBlocks({&VdcStateBlock}); }
    static bool Load(const std::vector<uint8_t>& bytes) { return LoadedBlocks({&VdcStateBlock}, bytes); }
    template <typename T> static void Put(std::vector<uint8_t>& block, size_t offset, T value) {
        std::memcpy(block.data() + VramWords * 2 + offset, &value, sizeof value);
    }
};

TEST_F(VdcBlock, RoundTripKeepsVramRegistersAndTheSelection) {
    SetReg(MWR, 0x10);
    SetReg(VPR, 0x0D07);
    SetReg(VDW, 239);
    WriteVram(0x7FFF, 0x1234);
    Select(BXR);
    auto block = Save();
    ASSERT_EQ(block.size(), 65536u + 662u);
    EXPECT_EQ(block[0x7FFF * 2], 0x34);
    EXPECT_EQ(block[0x7FFF * 2 + 1], 0x12);
    EXPECT_EQ(block[65536 + 6], BXR);
    VdcReset();
    std::memset(TileDirty, 0, sizeof TileDirty);
    ASSERT_TRUE(Load(block));
    EXPECT_EQ(Vram[0x7FFF], 0x1234);
    EXPECT_EQ(+Vdc.BatWidth, 64);
    EXPECT_EQ(+Vdc.FirstDrawnLine, 0);
    EXPECT_EQ(+Vdc.LastDrawnLine, 233);
    EXPECT_EQ(TileDirty[0], 255);
    Out(0x0002, 0x21); // the data port reaches the loaded selection
    EXPECT_EQ(+Vdc.Registers[BXR], 0x21);
}

// The drawn lines and the sprite DMA's end line are not taken from the block but derived from
// the display end and VPR: a block from when only 228 lines were drawn shows the whole picture,
// and one whose lines lie outside the FrameBuffer cannot bound a drawn range.
TEST_F(VdcBlock, DrawnLinesFollowFromTheDisplayEndAndPosition) {
    SetReg(VPR, 0x0F02);
    SetReg(VDW, 239);
    auto block = Save();
    for (auto [offset, value] :
         {std::pair<size_t, int32_t>{598, 6}, {602, 233}, {598, -5}, {602, 300}, {590, 9999}}) {
        auto changed = block;
        Put(changed, offset, value);
        VdcReset();
        ASSERT_TRUE(Load(changed)) << offset << " = " << value;
        EXPECT_EQ(+Vdc.FirstDrawnLine, 0);
        EXPECT_EQ(+Vdc.LastDrawnLine, 236);
        EXPECT_EQ(+Vdc.SpriteDmaEndLine, 244);
    }
}

// Offsets in the 662-byte record of fields that index arrays or bound drawn lines.
TEST_F(VdcBlock, FieldsThatWouldIndexOutsideTheArraysRejectTheBlock) {
    const struct {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"selected register 20", 6, 20},
        {"selected register -1", 6, -1},
        {"increment 3", 2, 3},
        {"column mask", 562, 1023},
        {"row mask", 570, 4095},
        {"width log2", 574, 9},
        {"tiles per line", 578, 300},
        {"display width", 582, 2048},
        {"display end", 606, 100000},
        {"current line", 629, 263},
        {"next draw line", 594, -40},
        {"byr reference", 613, 0x7FFFFFFF},
        {"saved byr reference", 617, -100000},
        {"map width", 649, 256},
    };
    auto good = Save();
    for (const auto& c : cases) {
        auto block = good;
        Put(block, c.offset, c.value);
        VdcReset();
        SetReg(MWR, 0x10);
        EXPECT_FALSE(Load(block)) << c.what;
        EXPECT_EQ(+Vdc.BatWidth, 64) << "a rejected block changes no register state: " << c.what;
        EXPECT_EQ(+Vdc.SelectedRegister, MWR);
    }
    EXPECT_TRUE(Load(good));
}

TEST_F(VdcBlock, ShortBlockIsRefused) {
    auto block = Save();
    block.resize(65536 + 661);
    EXPECT_FALSE(Load(block));
}

} // namespace
} // namespace tessel::test
