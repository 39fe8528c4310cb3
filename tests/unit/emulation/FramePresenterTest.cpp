// The machine's frame sink: input polling, the frame rate, pacing against a controllable clock,
// skipping, and what reaches the display.
#include "emulation/FramePresenter.h"
#include "cpu/CPU.h"
#include "emulation/Machine.h"
#include "hosts/headless/MemorySurface.h"
#include "io/IO.h"
#include "platform/Platform.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tessel::test {
namespace {

// 60,000 ticks a second, 60 a millisecond. Every read moves it by `step`, so busy-waits end; a
// sleep wakes `early` ticks before the moment asked for, as a real one may.
class TestClock final : public Clock {
  public:
    static constexpr int64_t TicksPerMs = 60;
    int64_t Counter() override {
        int64_t now = now_;
        now_ += step;
        return now;
    }
    int64_t Frequency() override { return 60000; }
    uint32_t TickMs() override { return static_cast<uint32_t>(now_ / TicksPerMs); }
    void SleepUntil(int64_t count) override {
        sleeps.push_back(count);
        now_ = std::max(now_, count - early);
    }
    void Advance(int64_t ticks) { now_ += ticks; }
    int64_t Now() const { return now_; }

    int64_t step = 1, early = 7;
    std::vector<int64_t> sleeps;

  private:
    int64_t now_ = 1000000;
};

// The headless surface, counting what is done to it.
class TestDisplay final : public Display {
  public:
    void Present(const VideoFrame& frame) override {
        ++presents;
        surface.Present(frame);
    }
    void WaitForVerticalBlank() override { ++blankWaits; }

    MemorySurface surface;
    int presents = 0, blankWaits = 0;
};

struct Posted {
    uint32_t message, wParam, lParam;
};
class TestMessages final : public MessageTarget {
  public:
    void Post(uint32_t message, uint32_t wParam, uint32_t lParam) override {
        posts.push_back({message, wParam, lParam});
    }
    std::vector<Posted> posts;
};

class CountingInput final : public HostInput {
  public:
    void Update() override { ++updates; }
    uint64_t Keyboard(int) override { return 0; }
    uint64_t Joystick(int) override { return 0; }
    uint64_t Union(int) override { return 0; }
    int updates = 0;
};

// A 256 x 228 picture whose pixel (0,0) is 0x1234.
struct TestPicture {
    TestPicture() { pixels.fill(0x0F0F), pixels[0] = 0x1234; }
    VideoFrame Frame() const { return {pixels.data(), 256, 228, 256, DotClock5Mhz}; }
    std::array<uint16_t, 256 * 228> pixels;
};

class Presenting : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform& host = Host();
        host.clock = &clock;
        host.display = &display;
        host.messages = &messages;
        host.input = &input;
        Pacing = {};
        MachineInstall();
        display = TestDisplay{};
    }
    void TearDown() override {
        IoShutdown();
        SetFrameSink(nullptr);
        Host() = Platform{&SystemClock()};
    }
    bool Frame() { return Presenter().FrameDone(picture.Frame()); }
    bool SkippedFrame() { return Presenter().FrameDone(VideoFrame{}); }
    // Moves the clock so that the next reading is `ticks` after the current frame deadline.
    void SetElapsed(int64_t ticks) { clock.Advance(Pacing.FrameDeadline + ticks - clock.Now()); }
    int64_t Period() const { return Pacing.FramePeriod; }

    TestClock clock;
    TestDisplay display;
    TestMessages messages;
    CountingInput input;
    TestPicture picture;
};

TEST_F(Presenting, AFramePollsPacesAndIsPresentedOnce) {
    EXPECT_FALSE(Frame());
    EXPECT_EQ(input.updates, 1);
    EXPECT_EQ(display.blankWaits, 1);
    EXPECT_EQ(display.presents, 1);
    EXPECT_EQ(display.surface.At(0, 0), 0x1234);
    EXPECT_EQ(display.surface.Width(), 256);
    EXPECT_EQ(+Pacing.FpsFrames, 1);
}

struct WaitCase {
    int64_t elapsed;
    bool sleeps;
};

// With more than a quarter of the period left the pacer sleeps to the deadline and busy-waits
// the rest, however early the sleep wakes; with less it does not wait at all.
TEST_F(Presenting, PacingSleepsToTheDeadlineAndWaitsOutTheRest) {
    // The console's 59.83 frames a second: 1003 ticks a frame, of which 753 leave a quarter.
    const WaitCase cases[] = {
        {2 * TestClock::TicksPerMs, true}, {700, true}, {752, true}, {753, false}, {900, false},
    };
    for (int64_t early : {0, 7, 300}) {
        clock.early = early;
        PaceFrame(false); // the first use sets the period
        ASSERT_EQ(Period(), 1003);
        for (const WaitCase& c : cases) {
            clock.sleeps.clear();
            SetElapsed(c.elapsed);
            int64_t deadline = Pacing.FrameDeadline;
            PaceFrame(false);
            EXPECT_EQ(Pacing.LastElapsed, c.elapsed);
            EXPECT_EQ(Pacing.FrameDeadline, deadline + Period());
            if (c.sleeps) {
                EXPECT_EQ(clock.sleeps, std::vector<int64_t>{deadline + Period()}) << c.elapsed;
                EXPECT_GE(clock.Now() - deadline, Period()) << c.elapsed << " early " << early;
                EXPECT_LT(clock.Now() - deadline, Period() + 3) << c.elapsed << " early " << early;
            } else {
                EXPECT_TRUE(clock.sleeps.empty()) << c.elapsed;
                EXPECT_LT(clock.Now() - deadline, c.elapsed + 3) << c.elapsed;
            }
        }
    }
}

TEST_F(Presenting, ALateFrameMakesTheNextOneSkipped) {
    Frame();
    SetElapsed(2 * Period() + 1);
    EXPECT_TRUE(Frame()) << "late: skip the next";
    EXPECT_EQ(display.presents, 2) << "the late frame itself is presented";
    int waits = display.blankWaits, fpsFrames = Pacing.FpsFrames;
    EXPECT_FALSE(SkippedFrame()) << "caught up";
    EXPECT_EQ(input.updates, 3) << "a skipped frame still polls";
    EXPECT_EQ(display.presents, 2);
    EXPECT_EQ(display.blankWaits, waits);
    EXPECT_EQ(+Pacing.FpsFrames, fpsFrames);
}

// Eleven late frames in a row: the first is presented, ten are skipped, then the pacing clock
// restarts from now and the twelfth is presented whatever the clock says.
TEST_F(Presenting, AtMostTenFramesAreSkipped) {
    bool skip = Frame();
    for (int frame = 1; frame <= 11; ++frame) {
        clock.Advance(3 * Period());
        skip = skip ? SkippedFrame() : Frame();
        EXPECT_EQ(display.presents, 2) << "frame " << frame;
        EXPECT_EQ(skip, frame < 11) << "frame " << frame;
    }
    EXPECT_EQ(Pacing.SkipCount, 0);
    EXPECT_EQ(Pacing.FrameDeadline, clock.Now() - clock.step + Period()) << "from the last reading on";
    clock.Advance(3 * Period());
    Frame();
    EXPECT_EQ(display.presents, 3) << "the twelfth frame is presented";
}

TEST_F(Presenting, StatusIsPostedOncePerSecond) {
    CycleCounter = 0x12345678;
    UnclaimedReads = 0xFFFF0;
    UnclaimedWrites = 0x25;
    Frame(); // the very first frame does not wait
    ResumePacing();
    for (int i = 0; i < 185; ++i)
        Frame();
    ASSERT_EQ(messages.posts.size(), 3u);
    for (const Posted& post : messages.posts) {
        EXPECT_EQ(post.message, StatusMessage);
        EXPECT_EQ(post.wParam, 0x12345678u);
        EXPECT_EQ(post.lParam >> 16, 0x0015u) << "the unclaimed count wraps at 65536";
        uint32_t fps = post.lParam & 0xFFFF;
        EXPECT_TRUE(fps == 59 || fps == 60) << fps;
    }
    EXPECT_EQ(+Pacing.Fps, static_cast<int32_t>(messages.posts.back().lParam & 0xFFFF));
}

// Resuming the devices restarts the second and the pacing clock.
TEST_F(Presenting, ResumeRestartsTheSecondAndTheFrameClock) {
    Frame();
    Pacing.SkipCount = 4;
    clock.Advance(50000);
    IoPause();
    IoResume();
    EXPECT_EQ(+Pacing.FpsTick, clock.TickMs());
    EXPECT_EQ(+Pacing.FpsFrames, 0);
    EXPECT_EQ(Pacing.SkipCount, 0);
    int64_t resumed = clock.Now();
    Frame();
    EXPECT_GE(clock.Now() - resumed, Period()) << "the first frame after a resume waits a whole period";
}

// Resetting the devices clears the frame rate and shows a black picture.
TEST_F(Presenting, ResetShowsBlack) {
    for (int i = 0; i < 70; ++i)
        Frame();
    ASSERT_EQ(display.surface.At(0, 0), 0x1234);
    Pacing.FpsFrames = 9;
    Pacing.Fps = 59;
    IoReset();
    EXPECT_EQ(display.presents, 71);
    const MemorySurface& shown = display.surface;
    ASSERT_EQ(shown.Width(), 256) << "the picture's width at the reset dot clock";
    ASSERT_EQ(shown.Height(), 240);
    EXPECT_EQ(*std::max_element(shown.Presented(), shown.Presented() + 256 * 240), 0);
    EXPECT_EQ(+Pacing.FpsFrames, 0);
    EXPECT_EQ(+Pacing.Fps, 0);
    EXPECT_EQ(+Pacing.FpsTick, clock.TickMs());
}

} // namespace
} // namespace tessel::test
