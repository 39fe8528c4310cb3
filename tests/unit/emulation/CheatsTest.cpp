// Cheats: the codes taken and refused, the cheat file's lines, and the bytes written at the start
// of every frame, as the picture shows them.
#include "emulation/Cheats.h"
#include "cpu/CPU.h"
#include "emulation/InputRecorder.h"
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "support/Machine.h"
#include "video/IO_Palette.h"

#include <gtest/gtest.h>

#include <set>

namespace tessel::test {
namespace {

TEST(CheatParse, TakesRamCodesAndSaysWhyOthersAreRefused) {
    struct Case {
        const char* code;
        uint32_t address;
        int value, compare; // value -1: refused, and `why` is in the message
        const char* why;
    };
    const Case cases[] = {
        {"1F0020:34", 0x1F0020, 0x34, -1, ""},
        {"1f0020:3c:1", 0x1F0020, 0x3C, 0x01, ""},
        {" 1EE000:00:FF ", 0x1EE000, 0x00, 0xFF, ""},
        {"1F7FFF:FF", 0x1F7FFF, 0xFF, -1, ""},
        {"1F2345:7", 0x1F2345, 0x07, -1, ""},
        {"1EDFFF:01", 0, -1, 0, "is in ROM"},
        {"000000:01", 0, -1, 0, "is in ROM"},
        {"1F8000:01", 0, -1, 0, "is not mapped"},
        {"1FE000:01", 0, -1, 0, "is in the hardware page"},
        {"200000:01", 0, -1, 0, "more than 21 bits"},
        {"FFFFFFFF:01", 0, -1, 0, "more than 21 bits"},
        {"123456789:01", 0, -1, 0, "not hexadecimal"},
        {"1F0020:100", 0, -1, 0, "the value $100 is more than $FF"},
        {"1F0020:12:1FF", 0, -1, 0, "the compare value $1FF is more than $FF"},
        {"1F0020:-1", 0, -1, 0, "not hexadecimal"},
        {"1F0020:", 0, -1, 0, "not hexadecimal"},
        {"1F0020", 0, -1, 0, "is not ADDRESS:VALUE"},
        {"1F0020:1:2:3", 0, -1, 0, "is not ADDRESS:VALUE"},
        {"", 0, -1, 0, "is not ADDRESS:VALUE"},
        {"$1F0020:12", 0, -1, 0, "not hexadecimal"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<TCheat> cheat = CheatParse(c.code, error);
        if (c.value < 0) {
            EXPECT_FALSE(cheat) << c.code;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.code << ": " << error;
            continue;
        }
        ASSERT_TRUE(cheat) << c.code << ": " << error;
        EXPECT_EQ(cheat->address, c.address) << c.code;
        EXPECT_EQ(cheat->value, c.value) << c.code;
        EXPECT_EQ(cheat->compare, c.compare) << c.code;
        std::optional<TCheat> again = CheatParse(CheatCode(*cheat), error);
        ASSERT_TRUE(again) << CheatCode(*cheat);
        EXPECT_EQ(CheatCode(*again), CheatCode(*cheat));
    }
    std::string error;
    std::optional<TCheat> padded = CheatParse("1ee020:5", error);
    ASSERT_TRUE(padded) << error;
    EXPECT_EQ(CheatCode(*padded), "1EE020:05");
}

TEST(CheatFile, BadLinesAreReportedWithTheirNumberAndSkipped) {
    const std::string text = "# my cheats\n"
                             "on 1F0020:34 Nine lives\n"
                             "\n"
                             "off 1F0102:00:01   Stop the clock #2 \r\n"
                             "maybe 1F0020:34 Not a state\n"
                             "on 1FE000:00 The hardware page\n"
                             "on\n"
                             "   # indented comment\n"
                             "on 1EE010:FF\n"
                             "on 1F0020:300 Too big";
    std::vector<std::string> problems;
    std::vector<TCheatEntry> entries = CheatFileParse(text, "game.pce.cht", problems);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_EQ(CheatCode(entries[0].cheat), "1F0020:34");
    EXPECT_EQ(entries[0].name, "Nine lives");
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_EQ(CheatCode(entries[1].cheat), "1F0102:00:01");
    EXPECT_EQ(entries[1].name, "Stop the clock #2") << "a # inside a line is part of the name";
    EXPECT_EQ(entries[2].name, "");
    const std::vector<std::string> expected = {
        "game.pce.cht:5: 'maybe' is neither on nor off",
        "game.pce.cht:6: $1FE000 is in the hardware page: only RAM ($1EE000-$1F7FFF) can be patched",
        "game.pce.cht:7: '' is not ADDRESS:VALUE or ADDRESS:VALUE:COMPARE",
        "game.pce.cht:10: the value $300 is more than $FF",
    };
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(CheatsEnabled(entries).size(), 2u);
}

TEST(CheatFile, WrittenAndReadBackThroughTheFileClass) {
    TempDir dir;
    std::string error;
    std::vector<TCheatEntry> entries = {{*CheatParse("1F0020:34", error), true, "Nine\nlives"},
                                        {*CheatParse("1EE000:00:01", error), false, "Zero"}};
    ASSERT_TRUE(CheatFileWrite(dir.Path("game.pce.cht"), entries, error)) << error;
    std::vector<TCheatEntry> read;
    std::vector<std::string> problems;
    ASSERT_TRUE(CheatFileRead(dir.Path("game.pce.cht"), read, problems, error)) << error;
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Nine lives") << "a name stays on its line";
    EXPECT_EQ(CheatFileText(read), CheatFileText(entries));

    EXPECT_TRUE(CheatFileRead(dir.Path("none.cht"), read, problems, error)) << "no file: no cheats";
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(CheatFileRead(dir.Write("big.cht", std::vector<uint8_t>(CheatFileMaxBytes + 1, '#')), read,
                               problems, error));
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
    EXPECT_FALSE(CheatFileRead(dir.Dir(), read, problems, error)) << "a folder is not a cheat file";
    EXPECT_FALSE(CheatFileWrite(dir.Path("no/such/folder/x.cht"), entries, error));
}

// cheat_shade puts work RAM byte $20 into the colour of the whole picture every frame.
TEST(Cheats, ThePatchedByteIsWhatThePictureShows) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cheat_shade"));
    machine.RunFrames(2);
    std::set<std::string> free;
    for (int frame = 0; frame < 4; ++frame) {
        machine.RunFrames(1);
        free.insert(machine.FrameHash());
    }
    EXPECT_EQ(free.size(), 4u) << "without a cheat the colour changes every frame";

    std::string error;
    PceSetCheats({*CheatParse("1F0020:34", error)});
    machine.RunFrames(2);
    const std::string held = machine.FrameHash();
    for (int frame = 0; frame < 3; ++frame) {
        machine.RunFrames(1);
        EXPECT_EQ(PaletteEntry(BorderSlot), 0x034);
        EXPECT_EQ(machine.FrameHash(), held);
        for (int y = 0; y < machine.surface.Height(); y += 7)
            for (int x = 0; x < machine.surface.Width(); x += 5)
                ASSERT_EQ(machine.surface.At(x, y), DisplayColourTable[BorderSlot]) << x << "," << y;
    }
    EXPECT_EQ(WorkRam[0x20], 0x35) << "the program went on from the byte written";

    // With a compare value the byte is written only while it holds that value.
    PceSetCheats({*CheatParse("1F0020:10:35", error)});
    machine.RunFrames(1);
    EXPECT_EQ(WorkRam[0x20], 0x11) << "held $35: written $10, then counted on";
    machine.RunFrames(1);
    EXPECT_EQ(WorkRam[0x20], 0x12) << "held $11: left alone";

    PceSetCheats({});
    machine.RunFrames(1);
    EXPECT_EQ(WorkRam[0x20], 0x13);
}

TEST(Cheats, OnlyRamIsPatchedAndANewGameForgetsThem) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cheat_shade"));
    PceSetCheats({{0x1FE000, 0x12, -1},
                  {0x000000, 0x12, -1},
                  {0x200020, 0x12, -1},
                  {0x1F0021, 0x12, 0x100},
                  {0x1F0022, 0x12, -1},
                  {0x1EE000, 0x99, -1}});
    ASSERT_EQ(PceCheats().size(), 2u) << "those outside RAM are left out";
    machine.RunFrames(2);
    EXPECT_EQ(WorkRam[0x22], 0x12);
    EXPECT_EQ(ExtraRam[0], 0x99);
    EXPECT_EQ(WorkRam[0x21], 0x00);
    ASSERT_TRUE(machine.Load("cheat_shade"));
    EXPECT_TRUE(PceCheats().empty());
}

// States hold what cheats wrote, never the cheats; a recording names them.
TEST(Cheats, StatesKeepNoCheatsAndRecordingsNameThem) {
    TempDir dir;
    TestMachine machine;
    ASSERT_TRUE(machine.Load("cheat_shade"));
    machine.RunFrames(3);
    const std::vector<uint8_t> without = StateBytes();
    std::string error;
    PceSetCheats({*CheatParse("1F0030:77", error), *CheatParse("1F0031:01:02", error)});
    const std::vector<uint8_t> with = StateBytes();
    EXPECT_EQ(with, without) << "setting cheats changes nothing until a frame starts";

    TInputRecorder recorder;
    recorder.Start("cheat_shade");
    machine.RunFrames(2);
    recorder.Stop();
    const std::string script = recorder.Script();
    EXPECT_NE(script.find("# cheat 1F0030:77\n# cheat 1F0031:01:02\n"), std::string::npos) << script;
    ScriptedInput played;
    ASSERT_TRUE(played.LoadText(script, "script", error)) << error;
    ASSERT_EQ(played.Cheats().size(), 2u);
    EXPECT_EQ(CheatCode(played.Cheats()[1]), "1F0031:01:02");
    EXPECT_FALSE(played.LoadText("# cheat 1FE000:00\n", "bad", error));
    EXPECT_EQ(error,
              "bad line 1: $1FE000 is in the hardware page: only RAM ($1EE000-$1F7FFF) can be patched");
    PceSetCheats({});
}

} // namespace
} // namespace tessel::test
