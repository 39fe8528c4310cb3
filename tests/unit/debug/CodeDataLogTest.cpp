// Code/data logging and the profiler fed by the debugger's instruction observer while a program
// runs: the bytes that ran are code, the table the program reads is data and nothing else, the
// code and table nothing reaches stay unmarked, the log saves as one byte per image byte; the
// profile puts the spinning loop first and its cycles add up to the run's.
#include "debug/CodeDataLog.h"
#include "debug/Debugger.h"
#include "debug/Profiler.h"
#include "debug/Symbols.h"
#include "emulation/PCE.h"
#include "io/Clock.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

class CodeDataLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(symbols_.Load(std::string(TESSEL_ROM_DIR) + "/code_data.lbl", error)) << error;
        ASSERT_TRUE(machine_.Load("code_data"));
        log_.Reset(size_t{PceRomBankCount()} * CpuBankSize);
        profiler_.Start(&symbols_);
        DebugObserveInstructions(
            [](const TCpuView& view, void* self) {
                static_cast<CodeDataLogTest*>(self)->log_.Note(view);
                static_cast<CodeDataLogTest*>(self)->profiler_.Note(view);
            },
            this);
    }
    void TearDown() override { DebugObserveInstructions(nullptr, nullptr); }
    // The image offset of a label in the one-bank program mapped at $E000.
    size_t At(const char* label, int plus = 0) const {
        const TSymbol* symbol = symbols_.Find(label);
        EXPECT_NE(symbol, nullptr) << label;
        return symbol ? static_cast<size_t>(symbol->address - 0xE000 + plus) : 0;
    }

    TSymbolTable symbols_;
    TestMachine machine_;
    TCodeDataLog log_;
    TProfiler profiler_;
};

TEST_F(CodeDataLogTest, WhatRanIsCodeWhatWasReadIsDataAndTheRestIsNeither) {
    ASSERT_GE(machine_.RunFrames(2), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(log_.AtImage(At("table", i)), TCodeDataLog::Data) << i;
        EXPECT_EQ(log_.AtImage(At("unread", i)), 0) << i;
    }
    for (const char* code : {"main", "spin", "reset"})
        EXPECT_EQ(log_.AtImage(At(code)), TCodeDataLog::Code | TCodeDataLog::Entry) << code;
    EXPECT_EQ(log_.AtImage(At("main", 1)), TCodeDataLog::Code); // LDX #3's operand
    EXPECT_EQ(log_.AtImage(At("never")), 0);
    EXPECT_EQ(log_.AtLogical(static_cast<uint16_t>(0xE000 + At("table"))), TCodeDataLog::Data);
    EXPECT_EQ(log_.Count(TCodeDataLog::Data), 4u);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(log_.Save(dir.Path("code_data.cdl"), error)) << error;
    EXPECT_EQ(ReadFile(dir.Path("code_data.cdl")), log_.Flags());
}

TEST_F(CodeDataLogTest, TheProfileCountsEveryCycleUnderItsLabel) {
    int64_t start = ClockNow();
    ASSERT_GE(machine_.RunFrames(2), 0);
    std::vector<TProfileEntry> results = profiler_.Results();
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[0].label, "@wait"); // the loop inside spin, a label of its own
    EXPECT_GT(results[0].cycles, 2 * results[1].cycles);
    int64_t sum = 0;
    for (const TProfileEntry& e : results)
        sum += e.cycles;
    EXPECT_EQ(sum, profiler_.Total());
    // From the first instruction to the start of the last: all but its own few cycles.
    EXPECT_LE(profiler_.Total(), ClockNow() - start);
    EXPECT_GT(profiler_.Total(), ClockNow() - start - 16);
}

} // namespace
} // namespace tessel::test
