// Bit-reversed card images: told from plain ones by the start of their first bank, loaded as the
// console reads them, and played in the region they come from unless one is chosen.
#include "emulation/CardImage.h"
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {
namespace {

// Every test program, and the shared programs when they are here.
std::vector<std::string> AllImages() {
    std::vector<std::string> images;
    for (const char* dir : {TESSEL_ROM_DIR, TESSEL_SHARED_ROMS}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error))
            if (entry.path().extension() == ".pce") images.push_back(entry.path().string());
    }
    return images;
}

// The banks reversed, a copier header (of size mod 8192 bytes) left as it is.
std::vector<uint8_t> Reversed(std::vector<uint8_t> image) {
    const size_t header = image.size() % 8192;
    CardReverseBits({image.data() + header, image.size() - header});
    return image;
}

// The picture after a second, the console set to one region so that both forms run alike.
std::string HashAfterASecond(TestMachine& machine, const std::string& path) {
    if (!machine.LoadFile(path)) return "not loaded";
    machine.RunFrames(60);
    return machine.FrameHash();
}

TEST(CardImage, EveryProgramIsToldFromItsReversedCopyAndRunsTheSame) {
    const std::vector<std::string> images = AllImages();
    ASSERT_GT(images.size(), 30u) << "the test programs are built";
    TempDir dir;
    TestMachine machine;
    PceSetRegion(Region::Pce);
    for (const std::string& path : images) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> plain = ReadFile(path);
        const std::vector<uint8_t> reversed = Reversed(plain);
        const size_t header = plain.size() % 8192;
        EXPECT_FALSE(CardLooksBitReversed({plain.data() + header, plain.size() - header}));
        EXPECT_TRUE(CardLooksBitReversed({reversed.data() + header, reversed.size() - header}));

        const std::string hash = HashAfterASecond(machine, path);
        EXPECT_FALSE(PceRomBitReversed());
        EXPECT_EQ(HashAfterASecond(machine, dir.Write("reversed.pce", reversed)), hash);
        EXPECT_TRUE(PceRomBitReversed());
        EXPECT_EQ(PceRomFileName(), dir.Path("reversed.pce")) << "the slots are named after the file";
    }
    PceSetRegion(Region::Auto);
}

// The rule's edges: too little to tell, no plausible vector either way, a tie.
TEST(CardImage, UndecidedImagesAreReadAsStored) {
    const std::vector<uint8_t> nops(8192, 0xEA); // reversed, $57: a vector below the bank
    EXPECT_FALSE(CardLooksBitReversed({nops.data(), 8191})) << "shorter than a bank";
    EXPECT_TRUE(CardLooksBitReversed(Reversed(nops))) << "NOPs from $EAEA on, once reversed";
    EXPECT_FALSE(CardLooksBitReversed(std::vector<uint8_t>(8192, 0x00))) << "vector $0000 either way";
    EXPECT_FALSE(CardLooksBitReversed(std::vector<uint8_t>(8192, 0xFF))) << "vector $FFFF either way";
    std::vector<uint8_t> tie(8192, 0x00);
    tie[0x1FFF] = 0xE7; // $E7 and $00 read the same reversed: vector $E700 to a BRK either way
    EXPECT_FALSE(CardLooksBitReversed(tie));
}

TEST(CardImage, AutoPlaysAReversedImageAsATurboGrafx16) {
    TempDir dir;
    TestMachine machine;
    const std::string plain = RomPath("region_show");
    const std::string reversed = dir.Write("region_show.pce", Reversed(ReadFile(plain)));
    struct Case {
        Region setting;
        bool reversedImage;
        Region played;
    };
    const Case cases[] = {
        {Region::Auto, false, Region::Pce}, {Region::Auto, true, Region::Tg16},
        {Region::Pce, true, Region::Pce},   {Region::Tg16, false, Region::Tg16},
        {Region::Pce, false, Region::Pce},  {Region::Tg16, true, Region::Tg16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setting) * 10 + c.reversedImage);
        PceSetRegion(c.setting);
        ASSERT_TRUE(machine.LoadFile(c.reversedImage ? reversed : plain));
        EXPECT_EQ(PceRegion(), c.played);
        machine.RunFrames(5);
        ASSERT_EQ(WorkRam[1], 1) << "the program has drawn its text";
        EXPECT_EQ(WorkRam[0] & 0xF0, c.played == Region::Tg16 ? 0xB0 : 0xF0)
            << "the port as the program read it";
    }
    PceSetRegion(Region::Auto);
}

// The setting changes a loaded game's console at once; a state brings back its own.
TEST(CardImage, AStateBringsBackItsRegion) {
    TempDir dir;
    TestMachine machine;
    PceSetRegion(Region::Pce);
    ASSERT_TRUE(machine.Load("region_show"));
    PceSetRegion(Region::Tg16);
    EXPECT_EQ(PceRegion(), Region::Tg16);
    ASSERT_TRUE(PceSaveState(dir.Path("tg16.sav")));
    PceSetRegion(Region::Pce);
    EXPECT_EQ(PceRegion(), Region::Pce);
    ASSERT_TRUE(PceLoadState(dir.Path("tg16.sav")));
    EXPECT_EQ(PceRegion(), Region::Tg16);
    PceSetRegion(Region::Auto);
}

} // namespace
} // namespace tessel::test
