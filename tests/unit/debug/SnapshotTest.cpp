// The viewers' snapshots taken on the worker while it runs a program and read on this thread at
// the same time: each one whole, of one moment (the registers and memories that the program's
// frame handler changes together agree), and newer ones keep coming. Run under ThreadSanitizer
// too, where a copy read while being written is reported.
#include "debug/Snapshot.h"
#include "emulation/PCE.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tessel::test {
namespace {

// state_busy's frame handler: frame count at $2000, BXR = count, sprite 0 X (VRAM $7F01) =
// count + 132, channel 0's period low byte = count OR $80.
testing::AssertionResult OfOneMoment(const TMachineSnapshot& m) {
    uint8_t frame = m.workRam[0];
    if ((m.vdc.Registers[BXR] & 0xFF) != frame || (m.vram[0x7F01] & 0xFF) != ((frame + 132) & 0xFF) ||
        m.sound.Channels[0].FrequencyLow != (frame | 0x80))
        return testing::AssertionFailure()
               << "frame " << int(frame) << ": BXR " << int{m.vdc.Registers[BXR]} << ", sprite X "
               << m.vram[0x7F01] << ", period low " << int(m.sound.Channels[0].FrequencyLow);
    return testing::AssertionSuccess();
}

TEST(SnapshotFeed, ReadWhileTheWorkerRunsEachCopyIsOfOneFrame) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("state_busy"));
    ASSERT_GE(machine.RunFrames(2), 0); // the handler has run
    TSnapshotFeed feed;
    feed.SetRomBank(0);
    feed.Start();
    ASSERT_TRUE(feed.Started());
    PceResume();
    int frames = 0, last = -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
        const TMachineSnapshot& m = feed.Latest();
        if (m.frame == last) continue;
        ASSERT_GT(m.frame, last);
        ASSERT_TRUE(OfOneMoment(m));
        EXPECT_EQ(m.rom[0], 0x78); // SEI, the program's first byte
        last = m.frame;
        ++frames;
    }
    PcePause();
    EXPECT_GT(frames, 5);
    // Paused, the copy is of the machine as it stands, however it was changed.
    WorkRam[0x300] = 0xA7;
    const TMachineSnapshot& paused = feed.Latest();
    EXPECT_EQ(paused.workRam[0x300], 0xA7);
    EXPECT_EQ(paused.frame, int32_t{Vdc.FrameCounter}); // a copy: the record is packed
    feed.Stop();
    EXPECT_FALSE(feed.Started());
}

TEST(SnapshotFeed, NoCopiesAreTakenWhileStopped) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("state_busy"));
    TSnapshotFeed feed;
    feed.Start();
    feed.Stop();
    PceResume();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(feed.Latest().frame, -1);
    PcePause();
}

} // namespace
} // namespace tessel::test
