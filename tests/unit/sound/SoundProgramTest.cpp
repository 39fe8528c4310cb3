// Test programs play tones, levels, noise, direct output and the LFO; what the machine records
// through the mixer, in step with emulated time, must carry each as the console makes it, and
// be the same bytes on every run.
#include "SoundAnalysis.h"
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "support/Machine.h"
#include "support/RecordedSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace tessel {
namespace {

using namespace test;

constexpr int Stereo16 = 11; // 44100 x 16 x 2
constexpr int Rate = 44100;
constexpr double Clock = SoundClockRate;
constexpr double Tick = 1024.0 / CyclesPerSecond; // one timer request, in seconds
// A square wave of samples 31 and 0 at full level, less its DC, as RMS.
constexpr double FullSquare = 15.5 / 16 * 32767 * Mixer::Headroom;

double Tone(int period) {
    return Clock / 32 / (period ? period : 4096);
}

struct Sides {
    std::vector<int16_t> left, right;
};

// Runs a test program and keeps what it played.
class Recording {
  public:
    Recording(const std::string& rom, int frames) {
        EXPECT_TRUE(machine_.Load(rom));
        EXPECT_GE(PceRunHere(int64_t{frames} * CyclesPerFrame), int64_t{frames} * CyclesPerFrame);
    }
    // The sides from `from` to `to` seconds of emulated time.
    Sides Between(double from, double to) const {
        size_t begin = static_cast<size_t>(from * Rate) * 4, end = static_cast<size_t>(to * Rate) * 4;
        std::vector<uint8_t> part(
            sound_.samples.begin() + static_cast<long>(std::min(begin, sound_.samples.size())),
            sound_.samples.begin() + static_cast<long>(std::min(end, sound_.samples.size())));
        return {Side(part, 2, 0), Side(part, 2, 1)};
    }
    // Segment i of a program that holds each setting for `ticks` timer requests, less a margin
    // at either end for the change to settle.
    // The output's DC blocking takes 8 ms to settle after a level moves: 60 ms is settled.
    Sides Segment(int i, int ticks) const {
        double length = ticks * Tick;
        return Between(i * length + 0.06, (i + 1) * length - 0.01);
    }

  private:
    RecordedSound sound_{Stereo16};
    TestMachine machine_{&sound_};
};

// Within 0.03%: whole cycles over the time they take.
void ExpectPitch(const std::vector<int16_t>& side, double frequency, const std::string& what) {
    std::vector<double> cycles = CycleFrequencies(side, Rate);
    ASSERT_GT(cycles.size(), 4u) << what;
    double seconds = 0;
    for (double f : cycles)
        seconds += 1 / f;
    EXPECT_NEAR(double(cycles.size()) / seconds, frequency, frequency * 0.0003) << what;
}

TEST(SoundPrograms, ChannelOnePlaysStraightAfterReset) {
    Recording recording("sound_channel1", 40);
    Sides tone = recording.Between(0.1, 0.6);
    ExpectPitch(tone.left, Tone(0xFE), "channel 1");
    EXPECT_NEAR(Rms(tone.left), FullSquare, FullSquare * 0.02);
    EXPECT_EQ(tone.left, tone.right);
}

// Period 0 is the longest period; tones up to 14 kHz keep their pitch and carry nothing
// between their harmonics, and a period whose tone lies above the output's reach is silent.
TEST(SoundPrograms, TonesKeepTheirPitchWithoutAliasing) {
    Recording recording("sound_tones", 100);
    const int periods[] = {0, 32, 16, 8, 2}; // as in the program
    for (int i = 0; i < 5; ++i) {
        Sides tone = recording.Segment(i, 2100);
        std::string what = "period " + std::to_string(periods[i]);
        if (periods[i] == 2) {
            EXPECT_LT(Peak(tone.left), 2) << what;
            continue;
        }
        ExpectPitch(tone.left, Tone(periods[i]), what);
        EXPECT_GT(Rms(tone.left), FullSquare * 0.8) << what;
        if (periods[i] == 0) continue;
        double inharmonic = InharmonicDecibels(PowerSpectrum(tone.left, 8192), Rate, Tone(periods[i]));
        EXPECT_LT(inharmonic, -45) << what;
    }
}

// Each row of the program against the rule: 1.5 dB per volume step below 31, 3 dB per balance
// and main balance step below 15 on each side, silent once the sum reaches 31 steps.
TEST(SoundPrograms, LevelsAreTheSumOfTheAttenuations) {
    struct Row {
        uint8_t control, balance, main;
    } rows[] = {{0x9F, 0xFF, 0xFF}, {0x9E, 0xFF, 0xFF}, {0x8F, 0xFF, 0xFF}, {0x81, 0xFF, 0xFF},
                {0x80, 0xFF, 0xFF}, {0x9F, 0xAF, 0xFF}, {0x9F, 0xF5, 0xFF}, {0x9F, 0xF0, 0xFF},
                {0x9F, 0xFF, 0xCF}, {0x9F, 0x88, 0x88}, {0x94, 0xAA, 0xAA}, {0x9A, 0xDD, 0xEE}};
    Recording recording("sound_levels", 160);
    Sides reference = recording.Segment(0, 1400);
    double full[2] = {Rms(reference.left), Rms(reference.right)};
    EXPECT_NEAR(full[0], FullSquare, FullSquare * 0.02);
    for (int i = 0; i < 12; ++i) {
        const Row& row = rows[i];
        Sides heard = recording.Segment(i, 1400);
        for (int side = 0; side < 2; ++side) {
            int balance = side ? row.balance & 15 : row.balance >> 4,
                main = side ? row.main & 15 : row.main >> 4;
            int steps = (31 - (row.control & 31)) + 2 * (15 - balance) + 2 * (15 - main);
            const std::vector<int16_t>& samples = side ? heard.right : heard.left;
            std::string what = "row " + std::to_string(i) + (side ? " right" : " left");
            if (steps >= 31) {
                EXPECT_LE(Peak(samples), 1) << what;
            } else {
                EXPECT_NEAR(Decibels(Rms(samples) / full[side]), -1.5 * steps, 0.5) << what;
            }
        }
    }
}

// The noise brightens as its frequency rises, from below 1 kHz to several kHz, at full level.
TEST(SoundPrograms, NoiseBrightensWithItsFrequency) {
    Recording recording("sound_noise", 120);
    const int frequencies[] = {0, 8, 16, 24, 28, 31}; // as in the program
    double last = 0;
    for (int i = 0; i < 6; ++i) {
        Sides noise = recording.Segment(i, 2100);
        std::string what = "frequency " + std::to_string(frequencies[i]);
        double centroid = Centroid(AveragePowerSpectrum(noise.left, 2048), Rate);
        EXPECT_GT(centroid, last) << what;
        last = centroid;
        if (frequencies[i] < 31) { // at 31 much of it lies above what the output carries
            EXPECT_NEAR(Rms(noise.left), FullSquare, FullSquare * 0.1) << what;
        }
        EXPECT_LE(MostApart(noise.left, noise.right), 1) << what;
    }
    EXPECT_NEAR(Centroid(AveragePowerSpectrum(recording.Segment(0, 2100).left, 2048), Rate), 870, 250);
    EXPECT_GT(last, 6000);
}

// Samples written one at a time from the timer, 32 to a cycle of a sine: the sine at the
// timer's rate / 32, with the harmonics the 5-bit table and the held steps give it.
TEST(SoundPrograms, DirectOutputPlaysTheSineWrittenFromTheTimer) {
    const int table[32] = {16, 19, 21, 24, 26, 28, 30, 31, 31, 31, 30, 28, 26, 24, 21, 19, 16,
                           12, 10, 7,  5,  3,  1,  0,  0,  0,  1,  3,  5,  7,  10, 12}; // as in the program
    Recording recording("sound_dda", 90);
    Sides sine = recording.Between(0.2, 1.4);
    double fundamental = 1 / Tick / 32;
    ExpectPitch(sine.left, fundamental, "sine");
    std::vector<double> power = PowerSpectrum(sine.left, 32768);
    double binHz = Rate / 32768.0;
    auto level = [&](int harmonic) { // the power within 6 bins of the harmonic
        size_t at = static_cast<size_t>(std::lround(harmonic * fundamental / binHz));
        double sum = 0;
        for (size_t k = at - 6; k <= at + 6; ++k)
            sum += power[k];
        return sum;
    };
    auto expected = [&](int harmonic) { // the table's own harmonic, through the held steps
        std::complex<double> sum = 0;
        const double pi = std::acos(-1.0);
        for (int i = 0; i < 32; ++i)
            sum += double(table[i]) * std::polar(1.0, -2 * pi * harmonic * i / 32);
        double x = pi * harmonic / 32;
        return std::abs(sum) * std::sin(x) / x;
    };
    for (int harmonic = 2; harmonic <= 5; ++harmonic)
        EXPECT_NEAR(10 * std::log10(level(harmonic) / level(1)), Decibels(expected(harmonic) / expected(1)),
                    3)
            << harmonic;
    // Each sample changes at its timer underflow's exact cycle: nothing smears the steps apart.
    // (Measured: -80 dB; mednafen's accurate module -81.5 dB; -26 dB when a tick came up to a
    // run-loop slice late.)
    EXPECT_LT(InharmonicDecibels(power, Rate, fundamental), -70);
    EXPECT_NEAR(Rms(sine.left), 15.5 / std::sqrt(2.0) / 16 * 32767 * Mixer::Headroom, 300);
}

// The LFO: channel 1's square of 16 +- 4 moves channel 0's period by 4, 16 and 64 at the three
// depths, at channel 1's rate (period $400 times LFO frequency 16); channel 1 itself is not
// heard while it modulates. Bit 7 holds it at its first sample; writing the control again
// while channel 0 plays leaves channel 0 playing on.
TEST(SoundPrograms, LfoSwingsChannelZerosPeriodAtChannelOnesRate) {
    struct Row {
        uint8_t control;
        int swing;     // the period's swing either way (0: steady)
        int steady;    // the period when it does not swing
        bool oneHeard; // channel 1 on the right
    } rows[] = {{0x00, 0, 0x200, true}, {0x01, 4, 0, false},     {0x02, 16, 0, false},
                {0x03, 64, 0, false},   {0x81, 0, 0x204, false}, {0x00, 0, 0x200, true}};
    Recording recording("sound_lfo", 200);
    const double rate = Clock / (32.0 * 0x400 * 16); // a whole modulator waveform
    for (int i = 0; i < 6; ++i) {
        const Row& row = rows[i];
        Sides heard = recording.Segment(i, 3500);
        std::string what = "control " + std::to_string(row.control);
        EXPECT_GT(Rms(heard.left), FullSquare * 0.9) << what;
        if (row.oneHeard) { // its waveform swings 4 either side of the centre
            EXPECT_NEAR(Rms(heard.right), FullSquare * 4 / 15.5, FullSquare * 0.02) << what;
        } else {
            EXPECT_LT(Rms(heard.right), FullSquare * 0.01) << what; // channel 0 leaks 45 dB down
        }
        std::vector<double> cycles = CycleFrequencies(heard.left, Rate);
        if (row.swing == 0) {
            for (double f : cycles)
                ASSERT_NEAR(f, Tone(row.steady), Tone(row.steady) * 0.01) << what;
            continue;
        }
        double high = Tone(0x200 - row.swing), low = Tone(0x200 + row.swing);
        int swaps = 0, highs = 0, lows = 0;
        bool wasHigh = cycles[0] > (high + low) / 2;
        for (double f : cycles) {
            bool isHigh = f > (high + low) / 2;
            swaps += isHigh != wasHigh;
            wasHigh = isHigh;
            // Most cycles lie wholly in one half of the modulator's waveform.
            highs += std::abs(f - high) < high * 0.004;
            lows += std::abs(f - low) < low * 0.004;
        }
        EXPECT_GT(highs + lows, int(cycles.size() * 0.8)) << what;
        EXPECT_GT(highs, int(cycles.size() / 3)) << what;
        EXPECT_GT(lows, int(cycles.size() / 4)) << what;
        double seconds = 3500 * Tick - 0.04;
        EXPECT_NEAR(swaps / 2.0 / seconds, rate, 2 / seconds) << what;
    }
}

// The tone program through its commands: pitch and sides, and a state saved while it plays
// plays again after a reset and the load.
constexpr uint8_t CentreTone = 1, LeftTone = 2, NoiseTone = 3, Quiet = 4;
constexpr int CommandAt = 0x00, DoneAt = 0x01; // the program's zero page

class ToneProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(machine_.Load("sound_tone")); }

    // Sets the command, runs `frames` frames and returns what they recorded, less the first.
    Sides Play(uint8_t command, int frames) {
        WorkRam[CommandAt] = command;
        size_t from = sound_.samples.size();
        EXPECT_GE(PceRunHere(int64_t{frames} * CyclesPerFrame), int64_t{frames} * CyclesPerFrame);
        EXPECT_EQ(WorkRam[DoneAt], command);
        from += 6 * Rate / 60 * 4; // the DC blocking settled
        return {Side(sound_.samples, 2, 0, from), Side(sound_.samples, 2, 1, from)};
    }

    RecordedSound sound_{Stereo16};
    TestMachine machine_{&sound_};
};

TEST_F(ToneProgram, ToneOnBothSidesThenLeftOnlyThenNoise) {
    Sides centre = Play(CentreTone, 30);
    ExpectPitch(centre.left, Tone(254), "centre");
    EXPECT_NEAR(Rms(centre.left), FullSquare, FullSquare * 0.02);
    EXPECT_EQ(centre.left, centre.right);

    Sides left = Play(LeftTone, 30);
    ExpectPitch(left.left, Tone(127), "left");
    EXPECT_NEAR(Rms(left.left), FullSquare, FullSquare * 0.02);
    EXPECT_NEAR(Decibels(Rms(left.right) / Rms(left.left)), -45, 0.5); // balance 0: 30 steps down

    Sides noise = Play(NoiseTone, 30);
    EXPECT_GT(Rms(noise.left), FullSquare * 0.8);
    double centroid = Centroid(AveragePowerSpectrum(noise.left, 2048), Rate);
    EXPECT_GT(centroid, 500); // frequency 4: the console's low rumble, not a hiss
    EXPECT_LT(centroid, 2000);
    EXPECT_LE(MostApart(noise.left, noise.right), 1);
    Sides quiet = Play(Quiet, 20);
    EXPECT_EQ(Peak(quiet.left) + Peak(quiet.right), 0);
}

// While paused no emulated time passes: a run cut by pauses records what one whole run does
// (a program that sets its tone once and then spins, so the cuts cannot move its writes).
TEST(SoundRecording, PausesLeaveNoGapAndNoOverlap) {
    std::vector<uint8_t> runs[2];
    for (int pieces : {1, 4}) {
        RecordedSound sound(Stereo16);
        TestMachine machine(&sound);
        ASSERT_TRUE(machine.Load("sound_channel1"));
        for (int i = 0; i < pieces; ++i)
            PceRunHere(40 / pieces * int64_t{CyclesPerFrame});
        runs[pieces == 4] = sound.samples;
    }
    ASSERT_GT(Rms(Side(runs[0], 2, 0)), 1000);
    // Each run overshoots its frames by part of a slice: the lengths differ by a few samples.
    size_t common = std::min(runs[0].size(), runs[1].size());
    EXPECT_NEAR(double(runs[0].size()), double(runs[1].size()), 4 * 16);
    EXPECT_TRUE(std::equal(runs[0].begin(), runs[0].begin() + static_cast<long>(common), runs[1].begin()));
}

TEST_F(ToneProgram, LoadedStatePlaysTheSavedToneAgain) {
    Play(CentreTone, 10);
    TempDir dir;
    ASSERT_TRUE(PceSaveState(dir.Path("slot")));
    PceReset();
    PcePause(); // the reset let the worker run
    EXPECT_EQ(Peak(Play(Quiet, 10).left), 0);
    ASSERT_TRUE(PceLoadState(dir.Path("slot")));
    Sides restored = Play(CentreTone, 20); // the program took this command before the save
    ExpectPitch(restored.left, Tone(254), "restored");
    EXPECT_NEAR(Rms(restored.left), FullSquare, FullSquare * 0.02);
}

TEST(SoundRecording, SameProgramAndFramesGiveTheSameBytes) {
    std::vector<uint8_t> runs[2];
    for (auto& run : runs) {
        RecordedSound sound(Stereo16);
        TestMachine machine(&sound);
        ASSERT_TRUE(machine.Load("sound_tone"));
        for (uint8_t command : {CentreTone, NoiseTone, LeftTone}) {
            WorkRam[CommandAt] = command;
            PceRunHere(10 * int64_t{CyclesPerFrame});
        }
        run = sound.samples;
    }
    EXPECT_NEAR(double(runs[0].size()), 30.0 * Rate / FramesPerSecond * 4, 4 * 8);
    EXPECT_GT(Rms(Side(runs[0], 2, 0)), 1000); // not silence
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
} // namespace tessel
