// SDL's audio output: it pulls the mixer through SDL's own thread when a driver opens, and
// leaves the machine silent, not broken, when none does.
#include "hosts/sdl/SdlSound.h"
#include "../sound/SoundAnalysis.h"
#include "sound/SoundOutput.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace tessel {
namespace {

constexpr int Mono16 = 10; // 44100 x 16 x 1

class SdlSound : public ::testing::Test {
  protected:
    void TearDown() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

TEST_F(SdlSound, DummyDriverOpensAndReopensInEachFormat) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlSoundDevice device(Mono16);
    ASSERT_TRUE(device.Initialised());
    EXPECT_TRUE(device.SetFormat(22050, 8, 2));
    EXPECT_TRUE(device.Initialised());
    EXPECT_EQ(device.Format().rate, 22050);
    EXPECT_FALSE(device.SetFormat(48000, 16, 2)); // not one of the twelve: nothing changes
    EXPECT_TRUE(device.Initialised());
    EXPECT_EQ(device.Format().rate, 22050);

    test::TestMachine machine(&device);
    ASSERT_TRUE(machine.Load("halt"));
    EXPECT_TRUE(SoundAvailable);
    EXPECT_GT(machine.RunFrames(3), 0);
}

TEST_F(SdlSound, UnknownDriverLeavesTheMachineSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlSoundDevice device(Mono16);
    EXPECT_FALSE(device.Initialised());
    EXPECT_FALSE(device.SetFormat(22050, 16, 1));

    test::TestMachine machine(&device);
    ASSERT_TRUE(machine.Load("halt"));
    EXPECT_FALSE(SoundAvailable);
    EXPECT_GT(machine.RunFrames(3), 0);
}

// The disk driver writes what the callback pulled: a square wave rendered on the emulation
// side must come out of it at the mixer's level, and silence once no more is rendered (a
// paused machine).
TEST_F(SdlSound, CallbackPlaysWhatTheMixerRendered) {
    test::TempDir dir;
    std::string path = dir.Path("out.raw");
    std::vector<uint8_t> playing; // the file while the mixer still rendered
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1); // pulled at the real rate
    {
        SdlSoundDevice device(Mono16);
        ASSERT_TRUE(device.Initialised());
        uint64_t cycle = 0;
        auto change = [&](SoundField field, uint8_t index, uint8_t value) {
            device.Change(cycle, SoundChange{field, 0, index, value});
        };
        for (uint8_t i = 0; i < 32; ++i)
            change(SoundField::Wave, i, i < 16 ? 31 : 0);
        change(SoundField::Period, 0, 254);
        change(SoundField::MainBalance, 0, 0xFF);
        change(SoundField::Balance, 0, 0xFF);
        change(SoundField::Control, 0, 0x9F);
        // Emulated time a frame at a time, as fast as the ring takes it; SDL's thread drains it
        // (a wait for that thread, not a measurement: ten seconds at most for 96 KB).
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto size = [&] { return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0; };
        while (std::chrono::steady_clock::now() < deadline && size() < 98304) {
            if (device.Waiting() < 4096)
                device.Advance(cycle += 119139);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        playing = test::ReadFile(path);
        while (std::chrono::steady_clock::now() < deadline && size() < playing.size() + 65536)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(playing.size(), 98304u);
    std::vector<int16_t> samples = test::Side(playing, 1, 0, playing.size() - 32768); // long after the start
    double expected = 15.5 / 16 * 32767 * Mixer::Headroom;
    EXPECT_NEAR(test::Rms(samples), expected, expected * 0.03);
    EXPECT_NEAR(test::Frequency(samples, 44100), 3579545.0 / 32 / 254, 1);
    std::vector<uint8_t> bytes = test::ReadFile(path);
    ASSERT_GE(bytes.size(), playing.size() + 65536);
    std::vector<int16_t> after = test::Side(bytes, 1, 0, bytes.size() - 32768); // the ring ran dry before
    EXPECT_EQ(test::Peak(after), 0);
}

} // namespace
} // namespace tessel
