// A session played on the worker thread, as the window runs it, recorded and replayed by the
// headless runner: the same frames give the same picture.
#include "emulation/InputRecorder.h"
#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace tessel {
namespace {

std::vector<uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// tessel-headless with `arguments`; its "hash: " value, or what it printed when it has none.
std::string HeadlessHash(const test::TempDir& dir, const std::string& arguments) {
    std::string out = dir.Path("headless.out");
    int status =
        std::system((std::string(TESSEL_HEADLESS) + " " + arguments + " --hash > " + out + " 2>&1").c_str());
    std::vector<uint8_t> bytes = test::ReadFile(out);
    std::string printed(bytes.begin(), bytes.end());
    size_t at = printed.find("hash: ");
    if (status != 0 || at == std::string::npos) return "failed: " + printed;
    return printed.substr(at + 6, printed.find('\n', at) - at - 6);
}

TEST(InputRecorder, ASessionOnTheWorkerReplaysHeadlesslyToTheSamePicture) {
    test::TempDir dir;
    // The players' hands: the ball of the demo follows player 1's pad.
    std::string live =
        dir.Write("live", Text("0 right\n40 1:down 2:up\n95 left i\n150 1:up 2:run\n230 right\n400\n"));
    for (bool fromState : {false, true}) {
        SCOPED_TRACE(fromState ? "from a state" : "from power-on");
        test::TestMachine machine;
        ASSERT_TRUE(machine.Load("demo"));
        std::string error;
        ASSERT_TRUE(machine.input.Load(live, error)) << error;
        std::string state = dir.Path("start.state"), origin;
        if (fromState) {
            machine.RunFrames(20);
            ASSERT_TRUE(PceSaveState(state));
            origin = " --load-state " + state;
        }
        TInputRecorder recorder;
        recorder.Start("demo.pce\nframes counted from " + (fromState ? "loading " + state : "power-on"));
        // Run until the live input is over, however fast this build runs; pauses in between
        // are part of a session too.
        do {
            PceResume();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            PcePause();
        } while (recorder.Frames() < 450);
        recorder.Stop();
        const int64_t frames = recorder.Frames();
        std::string script = dir.Path("session");
        ASSERT_TRUE(recorder.Save(script, error)) << error;
        std::string rom = test::RomPath("demo") + origin + " --frames " + std::to_string(frames);
        EXPECT_EQ(HeadlessHash(dir, rom + " --input " + script), machine.FrameHash()) << recorder.Script();
        // The picture depends on the input, so the comparison above could fail.
        EXPECT_NE(HeadlessHash(dir, rom), machine.FrameHash());
        EXPECT_NE(recorder.Script().find("1:down 2:up"), std::string::npos) << recorder.Script();
    }
}

TEST(InputRecorder, ScriptNamesItsOriginAndOnlyChanges) {
    test::TestMachine machine;
    ASSERT_TRUE(machine.Load("demo"));
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(machine.input.Load(dir.Write("live", Text("2 1:i\n5 1:i\n6 2:select 1:ii\n")), error));
    TInputRecorder recorder;
    recorder.Start("game.pce\nframes counted from power-on");
    machine.RunFrames(8);
    recorder.Stop();
    machine.RunFrames(2); // not recorded
    EXPECT_EQ(recorder.Script(), "# game.pce\n"
                                 "# frames counted from power-on\n"
                                 "0\n"
                                 "2 1:i\n"
                                 "6 1:ii 2:select\n"
                                 "# 8 frames recorded\n");
    EXPECT_FALSE(recorder.Save(dir.Path("missing/dir/session"), error));
    EXPECT_NE(error.find("missing/dir/session"), std::string::npos) << error;
}

// A reset, a state loaded, a cheat or the region changed or memory written from outside (a
// debugger) while recording ends the script there: the frames after it ran on another machine
// than the one the script starts from, and no script can say so. What it holds replays.
TEST(InputRecorder, AMachineChangedWhileRecordingEndsTheScriptWhereItHappened) {
    test::TempDir dir;
    std::string state = dir.Path("before.state");
    const struct {
        const char* what;
        std::function<void()> change;
        const char* reason; // a word of the comment that ends the script
    } changes[] = {
        {"reset", [] { PceResetHere(); }, "reset"},
        {"state loaded", [&] { ASSERT_TRUE(PceLoadState(state)); }, "state"},
        {"cheat set",
         [] {
             PceSetCheats({{0x1F0020, 0x34, -1}});
         },
         "cheats"},
        {"region", [] { PceSetRegion(Region::Tg16); }, "region"},
        {"memory written",
         [] {
             RamBanks.work[0x20] ^= 0xFF;
             PceChangedFromOutside();
         },
         "memory"},
    };
    for (const auto& [what, change, reason] : changes) {
        SCOPED_TRACE(what);
        test::TestMachine machine;
        ASSERT_TRUE(machine.Load("demo"));
        std::string error;
        ASSERT_TRUE(machine.input.Load(dir.Write("live", Text("0 1:i\n7 1:ii\n")), error));
        ASSERT_TRUE(PceSaveState(state));
        TInputRecorder recorder;
        recorder.Start("demo.pce");
        machine.RunFrames(6);
        const std::string picture = machine.FrameHash();
        change();
        machine.RunFrames(4);
        recorder.Stop();
        EXPECT_TRUE(recorder.Cut());
        EXPECT_EQ(recorder.Frames(), 6);
        // The count, then a comment that says why the script ends there.
        std::string script = recorder.Script();
        EXPECT_TRUE(script.starts_with("# demo.pce\n0 1:i\n# 6 frames recorded\n# then ")) << script;
        EXPECT_NE(recorder.CutReason().find(reason), std::string::npos) << recorder.CutReason();
        EXPECT_NE(script.find(recorder.CutReason()), std::string::npos) << script;
        std::string saved = dir.Path("session");
        ASSERT_TRUE(recorder.Save(saved, error)) << error;
        EXPECT_EQ(HeadlessHash(dir, test::RomPath("demo") + " --frames 6 --input " + saved), picture);
        recorder.Start("demo.pce"); // a new recording starts on the machine as it is now
        machine.RunFrames(2);
        EXPECT_FALSE(recorder.Cut());
        EXPECT_EQ(recorder.Frames(), 2);
        recorder.Stop();
        PceSetCheats({});
        PceSetRegion(Region::Auto);
    }
}

} // namespace
} // namespace tessel
