// The timer at $0C00/$0C01 and the interrupt controller at $1402/$1403.
#include "Devices.h"
#include "io/IO_IRQ.h"
#include "io/IO_Timer.h"

namespace tessel::test {
namespace {

constexpr uint8_t TimerBit = 0x04;

class TimerIrq : public Devices {
  protected:
    // The clock moves on by one count of the timer, which follows it.
    static void TimerTick() {
        CycleCounter += CyclesPerTimerTick;
        TimerCatchUp();
    }
    void Start(uint8_t reload) {
        Write(0x0C00, reload);
        Write(0x0C01, 1);
    }
    // Ticks once and tells whether that tick raised the timer request (and takes it away).
    bool TickRequests() {
        IrqStatus &= ~TimerBit;
        TimerTick();
        bool raised = IrqStatus & TimerBit;
        IrqStatus &= ~TimerBit;
        return raised;
    }
};

TEST_F(TimerIrq, ResetStopsTheTimerAtFullCountAndClearsTheMask) {
    Start(9);
    TimerTick();
    Write(0x1402, 0x06);
    IrqStatus = 0x06;
    IoReset();
    EXPECT_EQ(Read(0x0C00), 127);
    EXPECT_EQ(Read(0x0C01), 0);
    EXPECT_EQ(Read(0x1402), 0);
    EXPECT_EQ(IrqStatus, 0x06) << "the processor's reset clears the requests, not the controller's";
    Write(0x0C01, 1);
    EXPECT_EQ(Read(0x0C00), 127) << "the reload went back to 127";
}

TEST_F(TimerIrq, CountsDownFromTheReloadAndRequestsWhenItReloads) {
    Start(3);
    EXPECT_EQ(Read(0x0C00), 3);
    EXPECT_EQ(Read(0x0C01), 1);
    const uint8_t counts[] = {2, 1, 0, 3, 2, 1, 0, 3};
    for (size_t tick = 0; tick < std::size(counts); ++tick) {
        bool raised = TickRequests();
        EXPECT_EQ(Read(0x0C00), counts[tick]) << "tick " << tick;
        EXPECT_EQ(raised, counts[tick] == 3) << "tick " << tick;
    }
}

TEST_F(TimerIrq, ReloadZeroRequestsOnEveryTick) {
    Start(0);
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_TRUE(TickRequests()) << tick;
        EXPECT_EQ(Read(0x0C00), 0);
    }
}

TEST_F(TimerIrq, OnlyStartingAStoppedTimerReloadsTheCount) {
    Start(5);
    TimerTick();
    TimerTick();
    Write(0x0C01, 1); // already running: goes on
    EXPECT_EQ(Read(0x0C00), 3);
    Write(0x0C00, 0xFF); // the reload keeps 7 bits; the count is untouched
    EXPECT_EQ(Read(0x0C00), 3);
    Write(0x0C01, 0xFE); // bit 0 clear stops it, frozen and readable
    EXPECT_EQ(Read(0x0C01), 0);
    EXPECT_FALSE(TickRequests());
    EXPECT_EQ(Read(0x0C00), 3);
    Write(0x0C01, 0x81); // only bit 0 counts
    EXPECT_EQ(Read(0x0C01), 1);
    EXPECT_EQ(Read(0x0C00), 127);
}

TEST_F(TimerIrq, MaskedRequestsAreLostButPendingOnesStay) {
    Start(0);
    Write(0x1402, TimerBit);
    EXPECT_EQ(Read(0x1402), TimerBit);
    Write(0x0C00, 1);
    const uint8_t counts[] = {1, 0, 1, 0};
    for (uint8_t count : counts) {
        EXPECT_FALSE(TickRequests());
        EXPECT_EQ(Read(0x0C00), count) << "the timer keeps counting and reloading";
    }
    Write(0x1402, 0x02); // clearing the mask does not bring back what was lost
    EXPECT_EQ(IrqStatus & TimerBit, 0);
    TimerTick(); // 0 runs out
    EXPECT_EQ(IrqStatus & TimerBit, TimerBit);
    Write(0x1402, 0xFF); // a request raised before the mask stays
    EXPECT_EQ(IrqStatus & TimerBit, TimerBit);
    EXPECT_EQ(Read(0x1402), 0xFF) << "every mask bit is kept";
}

TEST_F(TimerIrq, StatusReadTakesEveryRequest) {
    IrqStatus = 0x06;
    EXPECT_EQ(Read(0x1403), 0x06);
    EXPECT_EQ(Read(0x1403), 0x00);
    EXPECT_EQ(IrqStatus, 0x00);
}

TEST_F(TimerIrq, StatusWriteClearsOnlyTheTimerAndSetsTheHighBits) {
    struct Case {
        uint8_t status, value, after;
    };
    const Case cases[] = {
        {0x06, 0xFF, 0xFA}, {0x06, 0x00, 0x02}, {0x07, 0x04, 0x03},
        {0x80, 0x08, 0x88}, {0xF8, 0x00, 0xF8}, {0x04, 0x03, 0x00},
    };
    for (const Case& c : cases) {
        IrqStatus = c.status;
        Write(0x1403, c.value);
        EXPECT_EQ(IrqStatus, c.after) << int(c.status) << " <- " << int(c.value);
    }
}

TEST_F(TimerIrq, BlocksHoldReloadCountAndRunningFlagAndTheMask) {
    Start(10);
    TimerTick();
    TimerTick();
    TimerTick();
    Write(0x1402, 0x42);
    EXPECT_EQ(Saved(TimerStateBlock), (std::vector<uint8_t>{10, 7, 1}));
    EXPECT_EQ(Saved(IrqStateBlock), (std::vector<uint8_t>{0x42}));

    IoReset();
    ASSERT_TRUE(Loaded(IrqStateBlock, {0x04}));
    EXPECT_EQ(Read(0x1402), 0x04);
    ASSERT_TRUE(Loaded(TimerStateBlock, {3, 1, 1}));
    EXPECT_EQ(Read(0x0C00), 1);
    EXPECT_EQ(Read(0x0C01), 1);
    EXPECT_FALSE(Loaded(TimerStateBlock, {3, 1}));
    EXPECT_FALSE(Loaded(IrqStateBlock, {}));
}

// Counts of 129-255 only come from a loaded block: the next tick reloads them.
TEST_F(TimerIrq, LoadedCountBelowZeroReloadsOnTheNextTick) {
    ASSERT_TRUE(Loaded(TimerStateBlock, {3, 200, 1}));
    EXPECT_TRUE(TickRequests());
    EXPECT_EQ(Read(0x0C00), 3);
    ASSERT_TRUE(Loaded(TimerStateBlock, {3, 129, 1}));
    EXPECT_FALSE(TickRequests());
    EXPECT_EQ(Read(0x0C00), 128);
}

} // namespace
} // namespace tessel::test
