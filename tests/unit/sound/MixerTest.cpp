// The mixer on its own, fed changes as the register unit sends them: the same bytes however
// emulated time is cut into renderings, changes heard at their cycle, every output format, the
// noise generator's sequence, and the WAV recording device built on it.
#include "sound/Mixer.h"
#include "SoundAnalysis.h"
#include "hosts/headless/WavSound.h"
#include "support/Machine.h"
#include "support/RecordedSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace tessel {
namespace {

using namespace test;

constexpr int Mono16 = 10;   // 44100 x 16 x 1
constexpr int Stereo16 = 11; // 44100 x 16 x 2

// Changes to one mixer at a running emulated cycle.
class Player {
  public:
    explicit Player(Mixer& mixer) : mixer_(mixer) {}
    void Set(SoundField field, uint8_t channel, uint8_t value, uint8_t index = 0) {
        mixer_.Change(cycle, SoundChange{field, channel, index, value});
    }
    // Channel c on at full volume, both sides, with a square wave of 31 and 0 at `period`.
    void Square(uint8_t c, int period) {
        for (uint8_t i = 0; i < 32; ++i)
            Set(SoundField::Wave, c, i < 16 ? 31 : 0, i);
        Set(SoundField::Period, c, static_cast<uint8_t>(period), static_cast<uint8_t>(period >> 8));
        Set(SoundField::MainBalance, 0, 0xFF);
        Set(SoundField::Balance, c, 0xFF);
        Set(SoundField::Control, c, 0x9F);
    }
    void Wait(double cycles) { cycle += static_cast<uint64_t>(cycles); }
    void Render() { mixer_.Advance(cycle); }

    uint64_t cycle = 0;

  private:
    Mixer& mixer_;
};

// A tone whose volume and balance move, and a direct-output voice, rendered with the time cut
// three ways: the bytes must not depend on where the renderings fall.
TEST(Mixer, SameChangesGiveTheSameBytesHoweverTimeIsCut) {
    std::vector<uint8_t> runs[3];
    const uint64_t slices[3] = {0, 453, 7919};
    for (int run = 0; run < 3; ++run) {
        RecordedSound sound(Stereo16);
        Player player(sound);
        player.Square(2, 254);
        player.Set(SoundField::Control, 3, 0xDF);
        player.Set(SoundField::Balance, 3, 0xF8);
        for (int i = 0; i < 400; ++i) {
            player.Set(SoundField::Level, 3, static_cast<uint8_t>(i * 7 % 32));
            if (i % 40 == 0) player.Set(SoundField::Control, 2, static_cast<uint8_t>(0x80 | (i / 13)));
            for (uint64_t left = 1021; left > 0;) {
                uint64_t step = slices[run] ? std::min(left, slices[run]) : left;
                player.Wait(step);
                left -= step;
                if (slices[run]) player.Render();
            }
        }
        player.Render();
        runs[run] = sound.samples;
    }
    ASSERT_GT(Rms(Side(runs[0], 2, 0)), 500);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
}

// Muted, nothing is handed over, yet time and changes go on: once heard again the output has the
// right length for the time unmuted and plays what was set meanwhile.
TEST(Mixer, MutedMakesNothingButKeepsTimeAndChanges) {
    const uint64_t spans[3] = {400000, 900000, 400000}; // heard, muted, heard
    RecordedSound sound(Stereo16);
    Player player(sound);
    player.Square(2, 254);
    player.Wait(spans[0]);
    player.Render();
    size_t before = sound.samples.size();
    sound.SetMuted(true);
    player.Wait(spans[1] / 2);
    player.Set(SoundField::Period, 2, 127); // twice the pitch
    player.Wait(spans[1] / 2);
    player.Render();
    EXPECT_EQ(sound.samples.size(), before);
    sound.SetMuted(false);
    player.Wait(spans[2]);
    player.Render();
    double seconds = double(spans[0] + spans[1] + spans[2]) / CyclesPerSecond;
    double heard = double(spans[0] + spans[2]) / CyclesPerSecond;
    EXPECT_NEAR(double(sound.samples.size()) / 4, heard * 44100, 2) << seconds;
    std::vector<int16_t> after = Side(sound.samples, 2, 0, before);
    EXPECT_NEAR(Frequency(after, 44100), 3579545.0 / 32 / 127, 10);
    EXPECT_GT(Rms(after), 2000);
}

// A direct-output level change is heard at its cycle: half the step is reached at the
// sample its cycle maps to, plus the band-limited step's fixed delay.
TEST(Mixer, ChangeIsHeardAtItsCycle) {
    for (uint64_t at : {100000u, 357913u, 1000001u}) {
        RecordedSound sound(Mono16);
        Player player(sound);
        player.Set(SoundField::MainBalance, 0, 0xFF);
        player.Set(SoundField::Balance, 0, 0xFF);
        player.Set(SoundField::Control, 0, 0xDF);
        player.Set(SoundField::Level, 0, 0);
        player.Wait(at);
        player.Set(SoundField::Level, 0, 31);
        player.Wait(10000);
        player.Render();
        std::vector<int16_t> out = Side(sound.samples, 1, 0);
        double expected = double(at) * 44100 / CyclesPerSecond + Mixer::Delay;
        int before = out[static_cast<size_t>(expected) - 20], after = out[static_cast<size_t>(expected) + 20];
        ASSERT_GT(after - before, 5000) << at;
        double half = (before + after) / 2.0;
        size_t crossing = static_cast<size_t>(expected) - 20;
        while (out[crossing + 1] < half)
            ++crossing;
        double exact = double(crossing) + (half - out[crossing]) / double(out[crossing + 1] - out[crossing]);
        EXPECT_NEAR(exact, expected, 0.6) << at;
    }
}

// Every format: the right number of frames for the emulated time, silence at the format's
// centre, stereo keeping the sides apart and mono their mean.
TEST(Mixer, EveryFormatCarriesTheSameSound) {
    for (int index = 0; index < SoundFormatCount; ++index) {
        SoundFormat format = SoundFormatAt(index);
        RecordedSound sound(index);
        Player player(sound);
        player.Wait(CyclesPerSecond / 10);
        player.Render();
        size_t silent = sound.samples.size();
        EXPECT_NEAR(double(silent), format.rate / 10.0 * sound.FrameBytes(), sound.FrameBytes()) << index;
        uint8_t centre = format.bits == 8 ? 128 : 0;
        EXPECT_TRUE(std::all_of(sound.samples.begin(), sound.samples.end(), [&](uint8_t b) {
            return b == centre;
        })) << index;
        player.Square(0, 254);
        player.Set(SoundField::Balance, 0, 0xF0); // left only (the right side 45 dB down)
        player.Wait(CyclesPerSecond / 5);
        player.Render();
        std::vector<double> sides[2];
        for (size_t at = silent + static_cast<size_t>(sound.FrameBytes() * (format.rate / 20));
             at + sound.FrameBytes() <= sound.samples.size(); at += static_cast<size_t>(sound.FrameBytes())) {
            for (int side = 0; side < format.channels; ++side) {
                const uint8_t* p = &sound.samples[at + static_cast<size_t>(side * format.bits / 8)];
                double v = format.bits == 8 ? (p[0] - 128) / 127.0 : int16_t(p[0] | p[1] << 8) / 32767.0;
                sides[side].push_back(v);
            }
        }
        auto rms = [](const std::vector<double>& s) {
            double sum = 0;
            for (double v : s)
                sum += v * v;
            return std::sqrt(sum / double(s.size()));
        };
        double full = 15.5 / 16 * Mixer::Headroom; // a full square wave, less its DC
        if (format.channels == 2) {
            EXPECT_NEAR(rms(sides[0]), full, full * 0.03) << index;
            EXPECT_LT(rms(sides[1]), full * 0.01) << index;
        } else {
            EXPECT_NEAR(rms(sides[0]), full * (1 + 0.0056) / 2, full * 0.03) << index;
        }
    }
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

// A device that plays in real time stretches emulated time to keep its buffer filled.
TEST(Mixer, PaceStretchesOutputTimePerCycle) {
    for (double pace : {0.995, 1.0, 1.005}) {
        RecordedSound sound(Mono16);
        sound.SetPace(pace);
        Player player(sound);
        player.Wait(CyclesPerSecond * 2);
        player.Render();
        EXPECT_NEAR(double(sound.samples.size()) / 2, 88200 * pace, 1) << pace;
    }
}

// The generator's noise comes from an 18-bit maximal-length shift register: 262,143 steps
// before it repeats, half of them ones, and no shorter repeat in what is heard.
TEST(Mixer, NoiseRepeatsOnlyAfterTheWholeShiftRegister) {
    uint32_t lfsr = 1;
    int steps = 0, ones = 0;
    do {
        lfsr = Mixer::NoiseStep(lfsr);
        ones += lfsr & 1;
        ++steps;
    } while (lfsr != 1 && steps < (1 << 19));
    EXPECT_EQ(steps, 262143);
    EXPECT_EQ(ones, 131072);

    RecordedSound sound(Mono16);
    Player player(sound);
    player.Set(SoundField::MainBalance, 0, 0xFF);
    player.Set(SoundField::Balance, 5, 0xFF);
    player.Set(SoundField::Noise, 5, 0x80 | 10);
    player.Set(SoundField::Control, 5, 0x9F);
    player.Wait(CyclesPerSecond);
    player.Render();
    std::vector<int16_t> noise = Side(sound.samples, 1, 0, 2 * 4410);
    auto correlation = [&](size_t lag) {
        double sum = 0, energy = 0;
        for (size_t i = 0; i + lag < noise.size(); ++i) {
            sum += double(noise[i]) * noise[i + lag];
            energy += double(noise[i]) * noise[i];
        }
        return sum / energy;
    };
    EXPECT_GT(Rms(noise), 3000);
    for (size_t lag : {512u, 1024u, 2048u, 4096u, 8192u})
        EXPECT_LT(std::abs(correlation(lag)), 0.05) << lag;
}

TEST(Mixer, NoiseStepsEverySixtyFourTicksPerFrequencyStep) {
    struct Case {
        int frequency, ticks;
    } cases[] = {{0, 1984}, {1, 1920}, {16, 960}, {30, 64}, {31, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(Mixer::NoiseTicks(c.frequency), c.ticks) << c.frequency;
}

uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t{bytes[at + static_cast<size_t>(i)]} << (8 * i);
    return value;
}

// The recording streams to a temporary file and is put in place, header complete, at the end.
TEST(WavSound, StreamsToATemporaryFileAndPutsItInPlaceAtTheEnd) {
    for (int format : {0, 7, Stereo16}) {
        TempDir dir;
        std::string path = dir.Path("out.wav");
        SoundFormat f = SoundFormatAt(format);
        WavSoundDevice device(format, path);
        RecordedSound same(format);
        ASSERT_TRUE(device.Initialised()) << device.Error();
        for (Mixer* mixer : {static_cast<Mixer*>(&device), static_cast<Mixer*>(&same)}) {
            Player player(*mixer);
            player.Square(1, 254);
            player.Wait(CyclesPerSecond);
            player.Render();
        }
        EXPECT_FALSE(std::filesystem::exists(path)); // nothing in place before the end
        // Streamed as it was made: on its way to the file already, but for the last buffer.
        EXPECT_GT(std::filesystem::file_size(path + ".tmp") + 16384, 44 + device.DataBytes());
        ASSERT_TRUE(device.Finish()) << device.Error();
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        std::vector<uint8_t> file = ReadFile(path);
        ASSERT_EQ(file.size(), 44 + same.samples.size());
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
        EXPECT_EQ(Little(file, 40, 4), same.samples.size());
        EXPECT_TRUE(std::equal(same.samples.begin(), same.samples.end(), file.begin() + 44));
    }
}

TEST(WavSound, UnfinishedOrImpossibleRecordingLeavesNoFile) {
    TempDir dir;
    std::string path = dir.Path("out.wav");
    {
        WavSoundDevice device(Mono16, path);
        Player player(device);
        player.Wait(CyclesPerSecond);
        player.Render();
    } // never finished: a run that failed on the way
    EXPECT_TRUE(std::filesystem::is_empty(dir.Dir()));

    WavSoundDevice nowhere(Mono16, dir.Path("missing/out.wav"));
    EXPECT_FALSE(nowhere.Initialised());
    EXPECT_NE(nowhere.Error().find("cannot create"), std::string::npos) << nowhere.Error();
    EXPECT_FALSE(nowhere.Finish());
}

// A stale temporary, even one that is a link, is replaced, never written through.
TEST(WavSound, StaleTemporaryIsReplacedNotFollowed) {
    TempDir dir;
    std::string path = dir.Path("out.wav");
    std::string target = dir.Write("precious", {1, 2, 3});
    std::filesystem::create_symlink(target, path + ".tmp");
    WavSoundDevice device(Mono16, path);
    ASSERT_TRUE(device.Initialised()) << device.Error();
    Player player(device);
    player.Wait(CyclesPerSecond / 10);
    player.Render();
    ASSERT_TRUE(device.Finish()) << device.Error();
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFile(path).size(), 44 + device.DataBytes());
}

} // namespace
} // namespace tessel
