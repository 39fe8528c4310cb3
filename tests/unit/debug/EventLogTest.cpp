// The event log on a whole machine: a program that writes BXR on lines 30, 90 and 150 of every
// frame shows those writes at those lines, after the raster requests that led to them, with the
// value written; every other kind of port and note is logged; closed, the port slots are the
// devices' own again and nothing is recorded.
#include "debug/EventLog.h"
#include "io/IO.h"
#include "support/Machine.h"
#include "video/IO_Video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tessel::test {
namespace {

std::vector<TLoggedEvent> Where(const TFrameEvents& frame, EventKind kind) {
    std::vector<TLoggedEvent> found;
    std::copy_if(frame.events.begin(), frame.events.end(), std::back_inserter(found),
                 [kind](const TLoggedEvent& e) { return e.kind == kind; });
    return found;
}

class EventLogTest : public ::testing::Test {
  protected:
    void TearDown() override { EventLogClose(); }
    TestMachine machine_;
};

TEST_F(EventLogTest, WritesOfBxrAreLoggedAtTheLinesTheProgramWritesThem) {
    ASSERT_TRUE(machine_.Load("event_lines"));
    ASSERT_GE(machine_.RunFrames(2), 0);
    EventLogOpen();
    ASSERT_TRUE(EventLogIsOpen());
    ASSERT_GE(machine_.RunFrames(3), 0);
    const TFrameEvents& frame = EventLogFrame();
    EXPECT_EQ(frame.frame, int32_t{Vdc.FrameCounter}); // a copy: the record is packed
    EXPECT_EQ(frame.dropped, 0u);
    std::vector<int> bxrLines, bxrValues;
    for (const TLoggedEvent& e : Where(frame, EventKind::Video))
        if (e.port == 2 && e.selected == BXR) {
            bxrLines.push_back(e.line);
            bxrValues.push_back(e.value);
        }
    std::sort(bxrLines.begin(), bxrLines.end());
    std::sort(bxrValues.begin(), bxrValues.end());
    EXPECT_EQ(bxrLines, (std::vector<int>{30, 90, 150}));
    EXPECT_EQ(bxrValues, (std::vector<int>{30, 90, 150}));
    auto listed = [&](const std::string& text) {
        return std::any_of(frame.events.begin(), frame.events.end(), [&](const TLoggedEvent& e) {
            return EventText(e).find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(listed("VDC BXR low = $5A")); // 90
    EXPECT_TRUE(listed("VDC select RCR"));
    EXPECT_TRUE(listed("interrupt request: video"));
    // Each came after its line's raster request, early in the line; the events are in time order.
    std::vector<int> requestLines;
    for (const TLoggedEvent& e : Where(frame, EventKind::Request))
        requestLines.push_back(e.line);
    for (int line : {30, 90, 150})
        EXPECT_NE(std::find(requestLines.begin(), requestLines.end(), line), requestLines.end()) << line;
    EXPECT_TRUE(
        std::is_sorted(frame.events.begin(), frame.events.end(),
                       [](const TLoggedEvent& a, const TLoggedEvent& b) { return a.cycle < b.cycle; }));
    // The picture is the frame's.
    EXPECT_GT(frame.geometry.width, 0);
}

TEST_F(EventLogTest, EveryDeviceAndNoteIsLoggedAndClosingGivesTheSlotsBack) {
    ASSERT_TRUE(machine_.Load("state_busy")); // video, sound, timer, interrupts, sprite DMA
    IoPageTables before;
    std::memcpy(&before, &IoPage, sizeof before);
    EventLogOpen();
    ASSERT_GE(machine_.RunFrames(3), 0);
    const TFrameEvents& frame = EventLogFrame();
    for (EventKind kind :
         {EventKind::Video, EventKind::Sound, EventKind::Interrupts, EventKind::Request, EventKind::Dma})
        EXPECT_FALSE(Where(frame, kind).empty()) << EventKindName(kind);
    EventLogClose();
    EXPECT_FALSE(EventLogIsOpen());
    EXPECT_EQ(IoNoteEvent, nullptr);
    // The slots are as the devices left them (the data ports point at the selected register's).
    for (int slot = 4; slot < IoPageSize; ++slot)
        ASSERT_EQ(IoPage.write[slot], before.write[slot]) << slot;
    EXPECT_EQ(IoPage.write[0], before.write[0]);
    EXPECT_EQ(EventLogFrame().events.size(), 0u);
}

TEST_F(EventLogTest, AVramCopyIsLoggedAsItEnds) {
    ASSERT_TRUE(machine_.Load("video_dma_time")); // a copy every other frame
    EventLogOpen();
    ASSERT_GE(machine_.RunFrames(2), 0);
    int copies = 0;
    for (int frame = 0; frame < 2; ++frame) { // one of two whole frames has one
        ASSERT_GE(machine_.RunFrames(1), 0);
        for (const TLoggedEvent& e : Where(EventLogFrame(), EventKind::Dma))
            copies += EventText(e).ends_with("VRAM copy");
    }
    EXPECT_EQ(copies, 1);
}

} // namespace
} // namespace tessel::test
