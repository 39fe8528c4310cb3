// The RAM search's narrowing, on made-up snapshots and on a program that counts frames among
// bytes that change otherwise.
#include "debug/RamSearch.h"
#include "emulation/PCE.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessel::test {
namespace {

RamImage Image(std::initializer_list<std::pair<int, uint8_t>> bytes) {
    RamImage ram{};
    for (auto [offset, value] : bytes)
        ram[size_t(offset)] = value;
    return ram;
}

std::vector<uint16_t> Offsets(std::initializer_list<int> offsets) {
    return {offsets.begin(), offsets.end()};
}

TEST(RamSearch, EachComparisonAgainstTheLastSnapshotOrAValue) {
    // Offsets 10-13 hold 5, then 6, 5, 4, 0; everything else stays 0.
    const RamImage before = Image({{10, 5}, {11, 5}, {12, 5}, {13, 5}});
    const RamImage after = Image({{10, 6}, {11, 5}, {12, 4}, {13, 0}});
    struct Case {
        RamCompare compare;
        std::optional<uint32_t> value;
        std::vector<uint16_t> kept; // of 10-13; the other offsets go or stay with 11 (as 0 = 0)
        bool zerosKept;
    };
    const Case cases[] = {
        {RamCompare::Greater, {}, Offsets({10}), false},
        {RamCompare::Less, {}, Offsets({12, 13}), false},
        {RamCompare::Equal, {}, Offsets({11}), true},
        {RamCompare::NotEqual, {}, Offsets({10, 12, 13}), false},
        {RamCompare::Equal, 5, Offsets({11}), false},
        {RamCompare::Greater, 4, Offsets({10, 11}), false},
        {RamCompare::Less, 5, Offsets({12, 13}), true},
        {RamCompare::NotEqual, 0, Offsets({10, 11, 12}), false},
    };
    for (const Case& c : cases) {
        TRamSearch search;
        search.Start(before, RamWidth::Byte);
        EXPECT_EQ(search.Candidates().size(), RamImage().size());
        search.Narrow(after, c.compare, c.value);
        std::vector<uint16_t> kept;
        size_t zeros = 0;
        for (uint16_t offset : search.Candidates()) {
            if (offset >= 10 && offset <= 13)
                kept.push_back(offset);
            else
                ++zeros;
        }
        SCOPED_TRACE(testing::Message()
                     << "compare " << int(c.compare) << " value " << c.value.value_or(999));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(zeros, c.zerosKept ? RamImage().size() - 4 : 0);
        for (uint16_t offset : search.Candidates())
            EXPECT_EQ(search.Value(offset), after[offset]); // the new snapshot is the last one
    }
}

TEST(RamSearch, WordsAreLittleEndianAtEveryByteAndUnsigned) {
    RamImage before{}, after{};
    before[100] = 0xFF; // $00FF at 100, $FF00 at 99
    after[100] = 0x00;
    after[101] = 0x01; // $0100 at 100: greater; $0001 at 101 greater; $0000 at 99: less
    before[8191] = 1;  // the last byte starts no word
    after[8191] = 9;
    TRamSearch search;
    search.Start(before, RamWidth::Word);
    EXPECT_EQ(search.Candidates().size(), RamImage().size() - 1);
    search.Narrow(after, RamCompare::Greater);
    EXPECT_EQ(search.Candidates(), Offsets({100, 101, 8190}));
    EXPECT_EQ(search.Value(100), 0x0100u);
    EXPECT_EQ(search.Value(8190), 0x0900u);
    search.Narrow(after, RamCompare::Greater, 0x8000); // unsigned: no word here is that large
    EXPECT_TRUE(search.Candidates().empty());
}

// Three steps find the frame counter: it went up (not `down` nor the bytes that stay), it went
// up again (not `halves`, which stays put every other frame), and it holds the frames counted
// (not `twice`).
TEST(RamSearch, FindsAProgramsFrameCounterInThreeSteps) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("ram_counter"));
    uint32_t frames = 0; // each frame from power-on has one vertical blank
    auto run = [&](int count) {
        frames += uint32_t(count);
        return machine.RunFrames(count) >= 0;
    };
    ASSERT_TRUE(run(3));
    TRamSearch search;
    search.Start(RamSnapshot(), RamWidth::Byte);
    ASSERT_TRUE(run(1));
    search.Narrow(RamSnapshot(), RamCompare::Greater);
    EXPECT_GE(search.Candidates().size(), 2u);
    ASSERT_TRUE(run(1));
    search.Narrow(RamSnapshot(), RamCompare::NotEqual);
    ASSERT_EQ(search.Candidates(), Offsets({0, 3})); // twice and frames
    search.Narrow(RamSnapshot(), RamCompare::Equal, frames);
    EXPECT_EQ(search.Candidates(), Offsets({3}));
    EXPECT_EQ(WorkRamAddress(3), 0x1F0003u);
}

// Taken from this thread while the worker runs the program: each copy is made with the worker
// parked (ThreadSanitizer reports a copy that is not), which then runs on.
TEST(RamSearch, SnapshotsWhileTheWorkerRunsParkItForTheCopy) {
    TestMachine machine;
    ASSERT_TRUE(machine.Load("ram_counter"));
    ASSERT_GE(machine.RunFrames(2), 0);
    PceResume();
    const uint8_t first = RamSnapshot()[3];
    bool counted = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!counted && std::chrono::steady_clock::now() < end) {
        counted = RamSnapshot()[3] != first;
        EXPECT_FALSE(PceIsPaused());
    }
    PcePause();
    EXPECT_TRUE(counted);
}

} // namespace
} // namespace tessel::test
