// The headless runner's input script.
#include "hosts/headless/ScriptedInput.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tessel::test {
namespace {

class Script : public ::testing::Test {
  protected:
    std::string File(const std::string& text) { return dir.Write("script", {text.begin(), text.end()}); }
    // What the keyboard, joystick and union report after each of `frames` updates.
    std::vector<uint64_t> Held(int frames) {
        std::vector<uint64_t> held;
        for (int i = 0; i < frames; ++i) {
            input.Update();
            EXPECT_EQ(input.Keyboard(0), input.Joystick(0));
            EXPECT_EQ(input.Keyboard(0), input.Union(1));
            held.push_back(input.Keyboard(1));
        }
        return held;
    }

    TempDir dir;
    ScriptedInput input;
    std::string error;
};

TEST_F(Script, EachLineHoldsItsStatesFromItsFrameOn) {
    ASSERT_TRUE(input.Load(File("# a walk\n"
                                "\n"
                                "2 Right   I # two states\n"
                                "  3 up DOWN left b9 b32\n"
                                "5\n"
                                "6 ii run select\n"),
                           error))
        << error;
    const uint64_t right = InputRight | InputButton(1);
    const uint64_t up = InputUp | InputDown | InputLeft | InputButton(9) | InputButton(32);
    const uint64_t buttons = InputButton(2) | InputButton(3) | InputButton(4);
    EXPECT_EQ(Held(8), (std::vector<uint64_t>{0, 0, right, up, up, 0, buttons, buttons}));
}

TEST_F(Script, PlayerPrefixesHoldAStateOnOnePadOnly) {
    ASSERT_TRUE(input.Load(File("0 1:right 2:LEFT i\n2 2:b9\n3\n"), error)) << error;
    const uint64_t expected[][2] = {{InputRight | InputButton(1), InputLeft | InputButton(1)},
                                    {InputRight | InputButton(1), InputLeft | InputButton(1)},
                                    {0, InputButton(9)},
                                    {0, 0}};
    for (const auto& frame : expected) {
        input.Update();
        for (int player = 0; player < 2; ++player) {
            EXPECT_EQ(input.Keyboard(player), frame[player]) << player;
            EXPECT_EQ(input.Union(player), frame[player]) << player;
        }
    }
}

TEST_F(Script, LoadingRestartsAtFrameZero) {
    ASSERT_TRUE(input.Load(File("0 up\n1 down\n"), error));
    Held(3);
    ASSERT_TRUE(input.Load(File("1 left\n"), error));
    EXPECT_EQ(Held(2), (std::vector<uint64_t>{0, InputLeft}));
}

TEST_F(Script, BadLinesAreNamedAndKeepTheOldScript) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"up 3\n", "line 1: 'up' is not a frame number"},
        {"0 up\n-1 down\n", "line 2: '-1' is not a frame number"},
        {"0 up\n\n# x\n4 jump\n", "line 4: unknown input state 'jump'"},
        {"3 up\n3 down\n", "line 2: frame 3 does not come after frame 3"},
        {"0 b0\n", "unknown input state 'b0'"},
        {"0 b33\n", "unknown input state 'b33'"},
        {"0 bx\n", "unknown input state 'bx'"},
        {"1x\n", "'1x' is not a frame number"},
        {"0 3:up\n", "unknown input state '3:up'"},
        {"0 1:\n", "unknown input state '1:'"},
        {"0 2:jump\n", "unknown input state '2:jump'"},
    };
    ASSERT_TRUE(input.Load(File("0 up\n"), error));
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(input.Load(File(c.text), error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_FALSE(input.Load(dir.Path("missing"), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_EQ(Held(1), (std::vector<uint64_t>{InputUp}));
}

// A pipe without a writer, a device, a folder: refused at once, never waited on or read forever.
TEST_F(Script, OnlyARegularFileIsRead) {
    std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Dir()}) {
        std::string error;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(input.Load(path, error)) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << path;
        EXPECT_EQ(error, "cannot open the input script " + path + ": not a regular file");
    }
}

} // namespace
} // namespace tessel::test
