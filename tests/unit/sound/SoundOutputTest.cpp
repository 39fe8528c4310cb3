// What register writes tell the sound device: each change of what is heard, once, with the
// emulated cycle it happened at; the whole state after a reset or a state load.
#include "sound/SoundOutput.h"
#include "FakeSound.h"
#include "SoundPorts.h"
#include "cpu/CPU.h"
#include "emulation/Machine.h"
#include "io/Clock.h"
#include "sound/IO_Sound.h"
#include "support/Machine.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tessel {
namespace {

using namespace test;
using Log = std::vector<std::string>;

class SoundOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        Host().sound = &device_;
        MachineInstall();
        device_.log.clear();
    }
    void TearDown() override {
        IoShutdown();
        Host() = Platform{&SystemClock()};
    }
    // The changes made by `writes` alone.
    Log Changes(std::initializer_list<std::pair<uint32_t, uint8_t>> writes) {
        device_.log.clear();
        for (auto [port, value] : writes)
            Put(port, value);
        return device_.log;
    }
    FakeSoundDevice device_;
};

// The whole state, every value 0: main balance, the LFO, then each channel's waveform, index,
// period, balance, noise and control.
Log ResetState() {
    Log state{"main 00", "lfo-frequency 00", "lfo-control 00"};
    for (int c = 0; c < 6; ++c) {
        for (int i = 0; i < 32; ++i)
            state.push_back(std::to_string(c) + " wave " + std::to_string(i) + "=0");
        for (const char* field : {" index 0", " period 0", " balance 00", " noise 00", " control 00"})
            state.push_back(std::to_string(c) + field);
    }
    return state;
}

TEST_F(SoundOutput, ResetSendsTheWholeStateAtItsReset) {
    Put(Select, 2);
    Put(Control, 0x9F);
    device_.log.clear();
    IoReset();
    EXPECT_EQ(device_.log, ResetState());
}

TEST_F(SoundOutput, EachRegisterTellsTheDeviceOnlyWhenItsValueChanges) {
    struct Case {
        uint8_t channel;
        uint32_t port;
        uint8_t value;
        Log first, again;
    } cases[] = {
        {2, FrequencyLow, 100, {"2 period 100"}, {}},
        {2, FrequencyHigh, 0x0F, {"2 period 3940"}, {}},
        // Compared as written against the 4 bits kept: high bits make every write a change.
        {2, FrequencyHigh, 0x1F, {"2 period 3940"}, {"2 period 3940"}},
        {3, Balance, 0xF0, {"3 balance f0"}, {}},
        {4, Noise, 0x85, {"4 noise 85"}, {}},
        {1, Control, 0x1F, {"1 control 1f"}, {}},
        {0, MainBalance, 0xFF, {"main ff"}, {}},
        {0, LfoFrequency, 0x10, {"lfo-frequency 10"}, {}},
        {5, LfoControl, 0x81, {"lfo-control 81"}, {}},
    };
    for (const Case& c : cases) {
        Put(Select, c.channel);
        EXPECT_EQ(Changes({{c.port, c.value}}), c.first) << c.port << " " << int(c.value);
        EXPECT_EQ(Changes({{c.port, c.value}}), c.again) << c.port << " " << int(c.value);
    }
    // Noise is only taken on channels 4 and 5.
    Put(Select, 3);
    EXPECT_EQ(Changes({{Noise, 0x85}}), Log{});
}

TEST_F(SoundOutput, WaveformWritesAreTakenOnlyWhileTheChannelIsOff) {
    Put(Select, 3);
    EXPECT_EQ(Changes({{Wave, 0x27}, {Wave, 0x05}}), (Log{"3 wave 0=7", "3 wave 1=5"}));
    EXPECT_EQ(Changes({{Control, 0x9F}, {Wave, 9}}), Log{"3 control 9f"});
    // Off with bit 6: the index goes back to 0, and the device hears of it.
    EXPECT_EQ(Changes({{Control, 0x40}, {Control, 0x00}, {Wave, 9}}),
              (Log{"3 index 0", "3 control 40", "3 control 00", "3 wave 0=9"}));
}

TEST_F(SoundOutput, DirectOutputWritesAreTheLevelAndLeaveTheWaveformAlone) {
    Put(Select, 1);
    Put(Control, 0xDF);
    EXPECT_EQ(Changes({{Wave, 0x3A}, {Wave, 0x00}}), (Log{"1 level 1a", "1 level 00"}));
    EXPECT_EQ(Sound.Waveform[1][0], 0);
}

TEST_F(SoundOutput, LoadedStateIsSentWhole) {
    Put(Select, 4);
    Put(FrequencyLow, 254);
    Put(Wave, 3);
    Put(Noise, 0x8A);
    Put(Control, 0x9F);
    Put(MainBalance, 0xC3);
    SoundState saved = Sound;
    IoReset();
    std::vector<uint8_t> bytes(sizeof saved);
    std::memcpy(bytes.data(), &saved, sizeof saved);
    device_.log.clear();
    ASSERT_TRUE(StateBlockLoad(SoundStateBlock, bytes));
    Log expected = ResetState();
    auto set = [&](const std::string& from, const std::string& to) {
        *std::find(expected.begin(), expected.end(), from) = to;
    };
    set("main 00", "main c3");
    set("4 wave 0=0", "4 wave 0=3");
    set("4 index 0", "4 index 1");
    set("4 period 0", "4 period 254");
    set("4 noise 00", "4 noise 8a");
    set("4 control 00", "4 control 9f");
    EXPECT_EQ(device_.log, expected);
}

// Changes are stamped with the cycle they were written at; the device hears of the time at every
// line, and, at the pause, of all of it.
TEST(SoundClock, ChangesCarryTheCycleOfTheirWrite) {
    FakeSoundDevice device;
    TestMachine machine(&device);
    ASSERT_TRUE(machine.Load("sound_dda")); // a level every 1024 cycles from the timer
    machine.RunFrames(2);
    std::vector<uint64_t> levels;
    for (size_t i = 0; i < device.log.size(); ++i)
        if (device.log[i].find(" level ") != std::string::npos) levels.push_back(device.cycles[i]);
    ASSERT_GT(levels.size(), 200u);
    for (size_t i = 1; i < levels.size(); ++i) {
        uint64_t apart = levels[i] - levels[i - 1];
        // The handler starts at the first instruction boundary after each underflow: the main
        // loop's branch (4 cycles) decides by how much.
        EXPECT_GE(apart, 1024u - 4) << i;
        EXPECT_LE(apart, 1024u + 4) << i;
    }
    EXPECT_NEAR(double(levels.back() - levels.front()) / double(levels.size() - 1), 1024, 2);
    ASSERT_FALSE(device.advanced.empty());
    EXPECT_TRUE(std::is_sorted(device.advanced.begin(), device.advanced.end()));
    // The pause at the end renders everything, to the instruction the run ended at.
    EXPECT_EQ(device.advanced.back(), uint64_t(ClockNow()));
    EXPECT_GE(ClockNow(), 2 * CyclesPerFrame);
}

TEST(SoundDeviceMissing, UninitialisedDeviceLeavesTheMachineSilent) {
    FakeSoundDevice device;
    device.initialised = false;
    TestMachine machine(&device);
    ASSERT_TRUE(machine.Load("sound_tone"));
    EXPECT_FALSE(SoundAvailable);
    WorkRam[0] = 1;
    machine.RunFrames(5);
    EXPECT_EQ(WorkRam[1], 1); // the program ran its command
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(device.advanced.empty());
    Put(Select, 0);
    EXPECT_EQ(Get(Control), 0x9F); // the registers work all the same
}

} // namespace
} // namespace tessel
