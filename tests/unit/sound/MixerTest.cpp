// The software mixer and the recording device built on it: rates, gains, pans, output formats,
// and a WAV file that is the same bytes every time.
#include "platform/Mixer.h"
#include "SoundAnalysis.h"
#include "emulation/PCE.h"
#include "platform/headless/WavSound.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tessel {
namespace {

using namespace test;

constexpr int Mono16 = 10;   // 44100 x 16 x 1
constexpr int Stereo16 = 11; // 44100 x 16 x 2

// A 32-sample square wave (+amplitude for 16 samples, -amplitude for 16) repeated through the buffer.
void FillSquare(SoundBuffer& buffer, int amplitude) {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(buffer.Lock(data, length));
    ASSERT_EQ(length, uint32_t(SoundBufferBytes));
    for (uint32_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(i % 32 < 16 ? 128 + amplitude : 128 - amplitude);
    buffer.Unlock();
}

std::vector<uint8_t> Render(Mixer& mixer, int frames) {
    std::vector<uint8_t> out(static_cast<size_t>(frames * mixer.FrameBytes()));
    mixer.Render(out.data(), frames);
    return out;
}

TEST(Mixer, BufferPlaysAtItsRate) {
    struct Case {
        uint32_t rate;
        double tone; // the buffer holds a 32-sample cycle
    } cases[] = {{0, 256.0}, {874, 874 / 32.0}, {35800, 1118.75}, {14094, 440.4375}, {180000, 5625.0}};
    for (const Case& c : cases) {
        Mixer mixer(Mono16);
        auto buffer = mixer.CreateBuffer();
        FillSquare(*buffer, 100);
        buffer->SetFrequency(c.rate);
        buffer->Play();
        double measured = Frequency(Side(Render(mixer, 2 * 44100), 1, 0), 44100);
        EXPECT_NEAR(measured, c.tone, c.tone * 0.005) << c.rate;
    }
}

TEST(Mixer, VolumeAndPanScaleEachSide) {
    struct Case {
        int32_t volume, pan;
        double left, right; // gains
    } cases[] = {
        {0, 0, 1, 1},      {-2000, 0, 0.1, 0.1}, {-92, -8000, 0.8995, 0.00009},
        {0, 2000, 0.1, 1}, {-10000, 0, 0, 0},    {-600, -10000, 0.5012, 0},
    };
    for (const Case& c : cases) {
        Mixer mixer(Stereo16);
        auto buffer = mixer.CreateBuffer();
        FillSquare(*buffer, 127);
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        buffer->Play();
        std::vector<uint8_t> out = Render(mixer, 4410);
        double full = 127 / 128.0 * 32767 * Mixer::Headroom;
        EXPECT_NEAR(Peak(Side(out, 2, 0)), c.left * full, 2 + full * 0.002) << c.volume << " " << c.pan;
        EXPECT_NEAR(Peak(Side(out, 2, 1)), c.right * full, 2 + full * 0.002) << c.volume << " " << c.pan;
    }
}

// The console's six voices at full level in step fit the output without clipping; a seventh
// would clip.
TEST(Mixer, SixFullVoicesTogetherJustReachFullScale) {
    Mixer mixer(Mono16);
    std::vector<std::unique_ptr<SoundBuffer>> voices;
    for (int i = 0; i < 7; ++i) {
        voices.push_back(mixer.CreateBuffer());
        FillSquare(*voices.back(), 127);
        if (i < 6) voices.back()->Play();
    }
    double full = 127 / 128.0 * 32767;
    EXPECT_NEAR(Peak(Side(Render(mixer, 4410), 1, 0)), full, 2);
    voices.back()->Play();
    EXPECT_EQ(Peak(Side(Render(mixer, 4410), 1, 0)), 32767);
}

TEST(Mixer, MonoIgnoresPanAndEightBitCentresOn128) {
    Mixer mixer(8); // 44100 x 8 x 1
    auto buffer = mixer.CreateBuffer();
    FillSquare(*buffer, 64);
    buffer->SetPan(-10000);
    std::vector<uint8_t> stopped = Render(mixer, 100);
    EXPECT_TRUE(std::all_of(stopped.begin(), stopped.end(), [](uint8_t b) { return b == 128; }));
    buffer->Play();
    std::vector<uint8_t> playing = Render(mixer, 1000);
    EXPECT_EQ(*std::max_element(playing.begin(), playing.end()),
              std::lround(128 + 0.5 * Mixer::Headroom * 127));
    EXPECT_EQ(*std::min_element(playing.begin(), playing.end()),
              std::lround(128 - 0.5 * Mixer::Headroom * 127));
}

TEST(Mixer, StopSilencesAndPlayGoesOnFromThePosition) {
    Mixer mixer(Mono16);
    auto buffer = mixer.CreateBuffer();
    FillSquare(*buffer, 100);
    buffer->Play();
    EXPECT_TRUE(buffer->Playing());
    EXPECT_GT(Peak(Side(Render(mixer, 1000), 1, 0)), 20000 * Mixer::Headroom);
    buffer->Stop();
    EXPECT_FALSE(buffer->Playing());
    EXPECT_EQ(Peak(Side(Render(mixer, 1000), 1, 0)), 0);
    buffer->Play();
    EXPECT_GT(Peak(Side(Render(mixer, 1000), 1, 0)), 20000 * Mixer::Headroom);
}

// A buffer stepped far faster than the output is averaged, not sampled: a full-scale
// alternation at 3.58 million samples a second is no audible tone.
TEST(Mixer, RatesFarAboveTheOutputDoNotAlias) {
    Mixer mixer(Mono16);
    auto buffer = mixer.CreateBuffer();
    uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(buffer->Lock(data, length));
    for (uint32_t i = 0; i < length; ++i)
        data[i] = i % 2 ? 255 : 0;
    buffer->Unlock();
    buffer->SetFrequency(3580000);
    buffer->Play();
    EXPECT_LT(Peak(Side(Render(mixer, 44100), 1, 0)), 1000 * Mixer::Headroom); // sampling: up to full scale
}

TEST(Mixer, RefusedRateKeepsThePreviousOne) {
    Mixer mixer(Mono16);
    auto buffer = mixer.CreateBuffer();
    FillSquare(*buffer, 100);
    buffer->SetFrequency(35800);
    buffer->SetFrequency(Mixer::MaxRate + 1);
    buffer->Play();
    EXPECT_NEAR(Frequency(Side(Render(mixer, 44100), 1, 0), 44100), 1118.75, 5);
}

TEST(Mixer, OnlyTheTwelveFormatsAreTaken) {
    Mixer mixer(Mono16);
    EXPECT_FALSE(mixer.SetFormat(48000, 16, 2));
    EXPECT_FALSE(mixer.SetFormat(22050, 24, 1));
    EXPECT_EQ(mixer.Format().rate, 44100);
    EXPECT_TRUE(mixer.SetFormat(11025, 8, 2));
    EXPECT_EQ(mixer.FrameBytes(), 2);
    EXPECT_EQ(SoundFormatAt(99).rate, 11025);
}

TEST(Mixer, BufferOutlivingItsMixerIsHarmless) {
    std::unique_ptr<SoundBuffer> buffer;
    {
        Mixer mixer(Mono16);
        buffer = mixer.CreateBuffer();
    }
    FillSquare(*buffer, 10);
    buffer->Play();
    buffer.reset();
}

uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

TEST(WavSound, RecordsInStepWithEmulatedTimeAndSavesAWaveFile) {
    for (int format : {0, 7, Stereo16}) {
        WavSoundDevice device(format);
        SoundFormat f = SoundFormatAt(format);
        auto buffer = device.CreateBuffer();
        FillSquare(*buffer, 100);
        buffer->Play();
        device.Advance(CyclesPerFrame);
        int64_t frames = f.rate / 60;
        EXPECT_EQ(device.Samples().size(), size_t(frames * f.channels * f.bits / 8)) << format;
        device.Advance(59 * int64_t{CyclesPerFrame});
        EXPECT_EQ(device.Samples().size(), size_t(f.rate * f.channels * f.bits / 8)) << format;

        test::TempDir dir;
        ASSERT_TRUE(device.Save(dir.Path("out.wav")));
        std::vector<uint8_t> file = test::ReadFile(dir.Path("out.wav"));
        ASSERT_EQ(file.size(), 44 + device.Samples().size());
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
        EXPECT_EQ(Little(file, 4, 4), file.size() - 8);
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Little(file, 20, 2), 1u);
        EXPECT_EQ(Little(file, 22, 2), uint32_t(f.channels));
        EXPECT_EQ(Little(file, 24, 4), uint32_t(f.rate));
        EXPECT_EQ(Little(file, 28, 4), uint32_t(f.rate * f.channels * f.bits / 8));
        EXPECT_EQ(Little(file, 32, 2), uint32_t(f.channels * f.bits / 8));
        EXPECT_EQ(Little(file, 34, 2), uint32_t(f.bits));
        EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
        EXPECT_EQ(Little(file, 40, 4), device.Samples().size());
        EXPECT_TRUE(std::equal(device.Samples().begin(), device.Samples().end(), file.begin() + 44));
    }
}

TEST(WavSound, SavingWhereNoFileCanBeMadeFails) {
    WavSoundDevice device(Mono16);
    device.Advance(CyclesPerFrame);
    test::TempDir dir;
    EXPECT_FALSE(device.Save(dir.Path("missing/out.wav")));
}

} // namespace
} // namespace tessel
