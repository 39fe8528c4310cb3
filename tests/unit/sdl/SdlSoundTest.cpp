// SDL's audio output: it pulls the mixer through SDL's own thread when a driver opens, and
// leaves the machine silent, not broken, when none does.
#include "platform/sdl/SdlSound.h"
#include "sound/SoundOutput.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

// The disk driver writes what the callback pulled: a playing square wave must come out of it.
TEST_F(SdlSound, CallbackPullsTheMixersOutput) {
    test::TempDir dir;
    std::string path = dir.Path("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    {
        SdlSoundDevice device(Mono16);
        ASSERT_TRUE(device.Initialised());
        auto buffer = device.CreateBuffer();
        uint8_t* data = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(buffer->Lock(data, length));
        for (uint32_t i = 0; i < length; ++i)
            data[i] = i % 32 < 16 ? 228 : 28;
        buffer->Unlock();
        buffer->Play();
        // Waits for SDL's thread (not a measurement): at most ten seconds for 64 KB.
        for (int i = 0; i < 1000 && test::ReadFile(path).size() < 65536; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<uint8_t> bytes = test::ReadFile(path);
    ASSERT_GE(bytes.size(), 65536u);
    int high = 0, low = 0;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        int16_t s;
        std::memcpy(&s, &bytes[at], 2);
        high = std::max<int>(high, s);
        low = std::min<int>(low, s);
    }
    int expected = static_cast<int>(100 * 32767 / 128 * Mixer::Headroom);
    EXPECT_NEAR(high, expected, expected / 50);
    EXPECT_NEAR(low, -expected, expected / 50);
}

} // namespace
} // namespace tessel
