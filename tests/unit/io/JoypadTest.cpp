// The multi-tap at $1000, its region bits, and the per-frame mapping of host input onto the pads.
#include "Devices.h"
#include "io/IO_Joystick.h"
#include "platform/Platform.h"

#include <array>
#include <cstring>

namespace tessel::test {
namespace {

// Three different sets for each player, so that a pad shows which one it was built from.
class FakeInput final : public HostInput {
  public:
    void Update() override { ++updates; }
    uint64_t Keyboard(int player) override { return keyboard[player]; }
    uint64_t Joystick(int player) override { return joystick[player]; }
    uint64_t Union(int player) override { return both[player]; }
    void SetBoth(uint64_t keys, uint64_t pads, uint64_t together) {
        keyboard = {keys, keys};
        joystick = {pads, pads};
        both = {together, together};
    }
    std::array<uint64_t, 2> keyboard{}, joystick{}, both{};
    int updates = 0;
};

class JoypadPort : public Devices {
  protected:
    void SetUp() override {
        Devices::SetUp();
        saved = {InputSource[0], InputSource[1]};
        Host().input = &input;
    }
    void TearDown() override {
        Host().input = nullptr;
        InputSource[0] = saved[0];
        InputSource[1] = saved[1];
        Devices::TearDown();
    }
    // Player 1 holds `one`, player 2 `two`, both through the keyboard.
    void Hold(uint64_t one, uint64_t two) {
        InputSource[0] = InputJoystick;
        InputSource[1] = InputKeyboard;
        input.joystick[0] = one;
        input.keyboard[1] = two;
        JoypadPoll();
    }
    std::vector<uint8_t> Reads(int count) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back(Read(0x1000));
        return bytes;
    }

    FakeInput input;
    std::array<uint8_t, 2> saved{};
};

// One step of a program at the port: write a value, or read and expect one.
struct PortStep {
    char op; // 'w' or 'r'
    uint8_t value;
};
constexpr PortStep W(uint8_t value) {
    return {'w', value};
}
constexpr PortStep R(uint8_t value) {
    return {'r', value};
}

struct PortCase {
    const char* name;
    std::vector<PortStep> steps; // read values without the upper bits
};

// Player 1 holds Up and I (pad 0 $EE), player 2 Left and II (pad 1 $7D); pads 2-4 hold nothing.
const PortCase PortCases[] = {
    {"the usual read: SEL high, CLR pulsed, then each pad's directions and buttons; zero after the fifth",
     {W(1), W(3),   W(1), R(0xE), W(0), R(0xE), W(1), R(0x7), W(0), R(0xD), W(1), R(0xF), W(0), R(0xF),
      W(1), R(0xF), W(0), R(0xF), W(1), R(0xF), W(0), R(0xF), W(1), R(0x0), W(0), R(0x0), W(1), R(0x0)}},
    {"reads never move on; only a rise of SEL does",
     {W(3), R(0xE), R(0xE), W(2), W(0), R(0xE), R(0xE), W(1), R(0x7), R(0x7), W(1), R(0x7)}},
    {"the first rise of SEL after reset already reads the second pad", {W(1), R(0x7), W(0), R(0xD)}},
    {"CLR high still answers: the tap does not pass it on", {W(3), R(0xE), W(2), R(0xE)}},
    {"a rise of CLR restarts only while SEL is high",
     {W(3), W(1), W(0), W(1), R(0x7), W(0), W(2), R(0xD), W(3), R(0x7), W(1), W(0), W(1), R(0xF)}},
    {"a rise of SEL with CLR high does not move on", {W(3), W(2), W(3), R(0xE), W(1), R(0xE)}},
    {"only bits 0 and 1 of a write count", {W(0xFF), W(0xFD), R(0xE), W(0xFC), R(0xE), W(0x01), R(0x7)}},
};

TEST_F(JoypadPort, ReadsFollowTheTapsLinesInBothRegions) {
    for (bool tg16 : {false, true}) {
        JoypadSetRegion(tg16);
        const uint8_t fixed = tg16 ? PortFixedTg16 : PortFixedPce;
        for (const PortCase& c : PortCases) {
            SCOPED_TRACE(std::string(c.name) + (tg16 ? " (TurboGrafx-16)" : " (PC Engine)"));
            JoypadReset();
            Hold(InputUp | InputButton(1), InputLeft | InputButton(2));
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const PortStep& step = c.steps[i];
                if (step.op == 'w')
                    Write(0x1000, step.value);
                else
                    ASSERT_EQ(Read(0x1000), fixed | step.value) << "step " << i;
            }
        }
    }
    JoypadSetRegion(false);
}

TEST_F(JoypadPort, UpperBitsSayNoCdRomUnitAndTheRegion) {
    EXPECT_EQ(PortFixedPce, 0xF0) << "bits 4, 5 and 7 set: no CD-ROM unit; bit 6 set: PC Engine";
    EXPECT_EQ(PortFixedTg16, 0xB0) << "bit 6 clear: TurboGrafx-16";
    JoypadSetRegion(true);
    EXPECT_TRUE(JoypadIsTg16());
    EXPECT_EQ(Read(0x1000) & 0xF0, PortFixedTg16);
    JoypadReset();
    EXPECT_EQ(Read(0x1000) & 0xF0, PortFixedTg16) << "a reset keeps the region";
    JoypadSetRegion(false);
    EXPECT_EQ(Read(0x1000) & 0xF0, PortFixedPce);
}

TEST_F(JoypadPort, PadByteIsActiveLowWithOneEndOfEachAxis) {
    struct Case {
        uint64_t states;
        uint8_t pad;
    };
    const Case cases[] = {
        {0, 0xFF},
        {InputUp | InputDown | InputLeft, 0x6F},
        {InputDown | InputRight, 0x9F},
        {InputLeft | InputRight, 0x7F},
        {InputButton(1), 0xFE},
        {InputButton(2), 0xFD},
        {InputButton(3), 0xF7},
        {InputButton(4), 0xFB},
        {InputButton(5) | InputButton(9) | InputButton(32), 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadByte(c.states), c.pad) << c.states;
}

TEST_F(JoypadPort, EachPlayerReadsTheChosenSource) {
    input.SetBoth(InputButton(1), InputButton(2), InputButton(1) | InputButton(2));
    struct Case {
        uint8_t source;
        uint8_t pad;
    };
    const Case cases[] = {{InputKeyboard, 0xFE}, {InputJoystick, 0xFD}, {InputBoth, 0xFC}};
    for (const Case& one : cases)
        for (const Case& two : cases) {
            InputSource[0] = one.source;
            InputSource[1] = two.source;
            JoypadPoll();
            EXPECT_EQ(Joypad.PadStates[0], one.pad) << int(one.source) << "/" << int(two.source);
            EXPECT_EQ(Joypad.PadStates[1], two.pad) << int(one.source) << "/" << int(two.source);
        }
    EXPECT_EQ(input.updates, 9) << "one update per poll";

    InputSource[0] = 3; // unknown: the pad keeps its byte
    InputSource[1] = 0xFF;
    input.SetBoth(0, 0, 0);
    JoypadPoll();
    EXPECT_EQ(Joypad.PadStates[0], 0xFC);
    EXPECT_EQ(Joypad.PadStates[1], 0xFC);
    for (int pad = 2; pad < PadCount; ++pad)
        EXPECT_EQ(Joypad.PadStates[pad], 0xFF) << pad;
}

TEST_F(JoypadPort, EachPlayerReadsHisOwnSets) {
    input.keyboard = {InputButton(1), InputUp};
    input.joystick = {InputButton(2), InputDown};
    input.both = {InputButton(3), InputLeft};
    struct Case {
        uint8_t source, pad0, pad1;
    };
    const Case cases[] = {{InputKeyboard, 0xFE, 0xEF}, {InputJoystick, 0xFD, 0xBF}, {InputBoth, 0xF7, 0x7F}};
    for (const Case& c : cases) {
        InputSource[0] = InputSource[1] = c.source;
        JoypadPoll();
        EXPECT_EQ(Joypad.PadStates[0], c.pad0) << int(c.source);
        EXPECT_EQ(Joypad.PadStates[1], c.pad1) << int(c.source);
    }
}

TEST_F(JoypadPort, BlockHoldsTheWholePortAndRejectsWhatNoTapGives) {
    Hold(InputUp, InputButton(1));
    Write(0x1000, 0x03);
    Write(0x1000, 0x01);
    Write(0x1000, 0x00);
    Write(0x1000, 0x01);
    Write(0x1000, 0x02);
    const std::vector<uint8_t> block = {0xF0, 0x02, 0x01, 0x00, 0x00, 0x00, 0xEF, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Saved(JoypadStateBlock), block) << "CLR high, SEL low, at the second pad";

    IoReset();
    auto loaded = block;
    loaded[0] = PortFixedTg16; // the region comes from the block too
    loaded[1] = 0x01;
    loaded[2] = 0x04;
    loaded[10] = 0x5A;
    ASSERT_TRUE(Loaded(JoypadStateBlock, loaded));
    EXPECT_EQ(Read(0x1000), 0xB5) << "pad 4 directions, TurboGrafx-16";
    loaded[2] = 0x05;
    ASSERT_TRUE(Loaded(JoypadStateBlock, loaded));
    EXPECT_EQ(Read(0x1000), 0xB0) << "past the fifth pad";

    struct Bad {
        size_t at;
        int32_t value;
        size_t size;
    };
    const Bad bad[] = {{2, 6, 4},    {2, -1, 4},   {2, 0x7FFFFFFF, 4}, {2, int32_t(0x80000000), 4},
                       {1, 0x04, 1}, {0, 0x00, 1}, {0, 0xF4, 1},       {0, 0x70, 1}};
    for (const Bad& b : bad) {
        auto damaged = loaded;
        std::memcpy(damaged.data() + b.at, &b.value, b.size);
        EXPECT_FALSE(Loaded(JoypadStateBlock, damaged)) << b.at << ": " << b.value;
        EXPECT_EQ(Read(0x1000), 0xB0) << "the current state is kept";
    }
    EXPECT_FALSE(Loaded(JoypadStateBlock, {block.begin(), block.end() - 1}));
}

// States saved before the upper bits were right hold $40: they take the region set now.
TEST_F(JoypadPort, AnOldStateTakesTheRegionSetNow) {
    const std::vector<uint8_t> old = {PortFixedOld, 0x01, 0x00, 0x00, 0x00, 0x00,
                                      0xEF,         0xFF, 0xFF, 0xFF, 0xFF};
    for (bool tg16 : {false, true}) {
        JoypadSetRegion(tg16);
        ASSERT_TRUE(Loaded(JoypadStateBlock, old));
        EXPECT_EQ(Joypad.PadFixedBits, tg16 ? PortFixedTg16 : PortFixedPce);
        EXPECT_EQ(Read(0x1000) & 0x0F, 0x0E) << "pad 0 directions: Up";
    }
    JoypadSetRegion(false);
}

TEST_F(JoypadPort, PollWithoutAHostInputChangesNothing) {
    Host().input = nullptr;
    input.SetBoth(InputUp, InputUp, InputUp);
    JoypadPoll();
    EXPECT_EQ(Joypad.PadStates[0], 0xFF);
    EXPECT_EQ(Joypad.PadStates[1], 0xFF);
}

} // namespace
} // namespace tessel::test
