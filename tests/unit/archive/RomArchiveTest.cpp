#include "platform/archive/RomArchive.h"
#include "emulation/CardImage.h"
#include "emulation/PCE.h"
#include "platform/archive/RomLoader.h"
#include "support/ArchiveWriter.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <map>

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Image(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

Bytes Write(const std::vector<std::pair<std::string, Bytes>>& members, bool gzip) {
    Bytes archive = test::WriteArchive(members, gzip);
    EXPECT_FALSE(archive.empty());
    return archive;
}

TEST(RomArchive, TellsArchivesFromImagesByTheirFirstBytes) {
    EXPECT_TRUE(IsRomArchive(Write({{"a.pce", Image(8192, 1)}}, false)));
    EXPECT_TRUE(IsRomArchive(Write({{"a.pce", Image(8192, 1)}}, true)));
    EXPECT_FALSE(IsRomArchive(Image(8192, 1)));
    EXPECT_FALSE(IsRomArchive(Bytes{'P', 'K'}));
    EXPECT_FALSE(IsRomArchive(Bytes{}));
}

TEST(RomArchive, ZipWithOneImageGivesItsBytes) {
    Bytes rom = Image(3 * 8192 + 512, 5);
    Bytes zip = Write({{"readme.txt", Image(100, 9)}, {"games/Game.PCE", rom}}, false);
    ASSERT_EQ(ArchiveRomNames(zip, "g.zip"), std::vector<std::string>{"games/Game.PCE"});
    EXPECT_EQ(ExtractArchiveRom(zip, "g.zip", "games/Game.PCE", 1 << 20), rom);
}

TEST(RomArchive, ZipWithSeveralImagesListsThemInOrderAndGivesTheChosenOne) {
    std::map<std::string, Bytes> roms{
        {"b.pce", Image(8192, 2)}, {"a.pce", Image(16384, 3)}, {"c.pce", Image(8192, 4)}};
    Bytes zip = Write({{"b.pce", roms["b.pce"]}, {"a.pce", roms["a.pce"]}, {"c.pce", roms["c.pce"]}}, false);
    ASSERT_EQ(ArchiveRomNames(zip, "x.zip"), (std::vector<std::string>{"b.pce", "a.pce", "c.pce"}));
    for (const auto& [name, bytes] : roms)
        EXPECT_EQ(ExtractArchiveRom(zip, "x.zip", name, 1 << 20), bytes) << name;
}

TEST(RomArchive, GzipHoldsOneImageNamedAfterTheFile) {
    Bytes rom = Image(8192 * 2, 11);
    Bytes gz = Write({{"data", rom}}, true);
    ASSERT_EQ(ArchiveRomNames(gz, "/roms/game.pce.gz"), std::vector<std::string>{"game.pce"});
    EXPECT_EQ(ExtractArchiveRom(gz, "/roms/game.pce.gz", "game.pce", 1 << 20), rom);
}

TEST(RomArchive, RefusalsNameTheFileAndTheReason) {
    struct Case {
        const char* what;
        Bytes archive;
        const char* name;
        uint64_t limit;
        const char* message;
    };
    Bytes zip = Write({{"a.pce", Image(40000, 1)}}, false);
    Bytes cut(zip.begin(), zip.begin() + static_cast<long>(zip.size() / 2));
    Bytes flipped = zip;
    for (size_t i = 60; i < 200 && i < flipped.size(); ++i)
        flipped[i] ^= 0x5A;
    Bytes gz = Write({{"data", Image(40000, 1)}}, true);
    Bytes gzCut(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2));
    Case cases[] = {
        {"no image inside", Write({{"notes.txt", Image(10, 1)}}, false), "a.pce", 1 << 20, "no HuCard image"},
        {"zip cut in half", cut, "a.pce", 1 << 20, "damaged archive"},
        {"zip with damaged data", flipped, "a.pce", 1 << 20, "damaged archive"},
        {"gzip cut in half", gzCut, "t.pce", 1 << 20, "damaged archive"},
        {"image over the limit", zip, "a.pce", 32768, "is larger than 32768 bytes"},
        {"asked for one it lacks", zip, "b.pce", 1 << 20, "no b.pce inside"},
    };
    for (const Case& c : cases) {
        try {
            ArchiveRomNames(c.archive, "t.pce.gz");
            ExtractArchiveRom(c.archive, "t.pce.gz", c.name, c.limit);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ERomArchive& error) {
            EXPECT_NE(std::string(error.what()).find("t.pce.gz: "), std::string::npos)
                << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

// The same program from an image file and out of archives: the same pictures, the state slots
// named after the archive, and the chooser's pick among several images.
TEST(RomLoader, ImagesOutOfArchivesRunAsTheirFiles) {
    test::TempDir dir;
    Bytes scroll = test::ReadFile(test::RomPath("video_scroll"));
    Bytes sprites = test::ReadFile(test::RomPath("video_sprites"));
    test::TestMachine machine;
    ASSERT_TRUE(machine.Load("video_sprites"));
    machine.RunFrames(3);
    std::string spritesHash = machine.FrameHash();
    ASSERT_TRUE(machine.Load("video_scroll"));
    machine.RunFrames(3);
    std::string scrollHash = machine.FrameHash();
    ASSERT_NE(spritesHash, scrollHash);

    std::string gz = dir.Path("scroll.pce.gz"), zip = dir.Path("two.zip"), reversed = dir.Path("tg.zip");
    WriteBytes(gz, Write({{"data", scroll}}, true));
    WriteBytes(zip, Write({{"sprites.pce", sprites}, {"scroll.pce", scroll}}, false));
    Bytes stored = scroll;
    CardReverseBits(stored);
    WriteBytes(reversed, Write({{"scroll.pce", stored}}, false));
    struct Case {
        std::string path;
        int pick;
        std::string hash;
    } cases[] = {{reversed, 0, scrollHash}, {gz, 0, scrollHash}, {zip, 0, spritesHash}, {zip, 1, scrollHash}};
    for (const Case& c : cases) {
        std::vector<std::string> offered;
        ASSERT_TRUE(LoadRomOrArchive(c.path, [&](const std::vector<std::string>& names) {
            offered = names;
            return c.pick;
        })) << c.path;
        EXPECT_EQ(PceRomFileName(), c.path);
        EXPECT_EQ(PceRomBitReversed(), c.path == reversed) << "a bit-reversed image is turned round";
        machine.RunFrames(3);
        EXPECT_EQ(machine.FrameHash(), c.hash) << c.path << " pick " << c.pick;
        if (c.path == zip) {
            EXPECT_EQ(offered, (std::vector<std::string>{"sprites.pce", "scroll.pce"}));
        }
    }
    // Cancelling the choice keeps the game that was running.
    EXPECT_FALSE(LoadRomOrArchive(zip, [](const std::vector<std::string>&) { return -1; }));
    EXPECT_TRUE(PceIsRomLoaded());
    EXPECT_EQ(PceRomFileName(), zip);
}

TEST(RomLoader, ADamagedArchiveIsAnErrorThatNamesIt) {
    test::TempDir dir;
    std::string path = dir.Path("broken.zip");
    Bytes zip = Write({{"a.pce", Image(40000, 1)}}, false);
    zip.resize(zip.size() / 2);
    WriteBytes(path, zip);
    test::TestMachine machine;
    static std::string logged;
    Host().messageBox = [](const std::string&, const std::string& text) { logged += text; };
    EXPECT_FALSE(LoadRomOrArchive(path));
    EXPECT_FALSE(PceIsRomLoaded());
    EXPECT_NE(logged.find("Unable to Load ROM: " + path + " (" + path + ": damaged archive"),
              std::string::npos)
        << logged;
    Host().messageBox = nullptr;
}

} // namespace
} // namespace tessel
