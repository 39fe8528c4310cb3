// A processor alone over a ROM image built in memory, with an I/O page that records every call.
#pragma once
#include "cpu/CPU.h"
#include "io/IO.h"
#include "io/IO_IRQ.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tessel::test {

struct IoCall {
    bool write;
    int slot; // 0-7, or OtherSlot for any slot above
    uint8_t value;
    bool operator==(const IoCall&) const = default;
};
constexpr int OtherSlot = 8;

// Records every handler call; reads of slot i return IoValues[i].
extern std::vector<IoCall> IoCalls;
extern uint8_t IoValues[OtherSlot + 1];
void InstallRecordingIoPage();

// Names parameterised cases after their `name` field, as GoogleTest allows them.
struct CaseNames {
    template <class Info> std::string operator()(const Info& info) const {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

class CpuTest : public ::testing::Test {
  protected:
    // The tests end their programs with an undefined opcode, so the processor stops on one
    // unless a test says otherwise.
    void SetUp() override {
        InstallRecordingIoPage();
        IrqReset(); // no request masked, whatever a program run before left
        MakeImage(8);
        CpuSetStopOnUndefined(true);
    }
    void TearDown() override { CpuSetStopOnUndefined(false); }

    // An image of `banks` banks; bank n is filled with n, bank 0 with NOPs and the reset vector
    // pointing at $E000.
    void MakeImage(uint32_t banks);
    // Bytes at a logical address of page 7 (image bank 0 after reset).
    void Code(uint16_t address, std::initializer_list<uint8_t> bytes);
    void Vector(uint16_t address, uint16_t target);
    // Maps the image and resets the processor, at the high speed; clears the recorded I/O calls.
    void Boot();
    // Runs until more than `budget` cycles have gone (0: one instruction); returns its result
    // and remembers the cycles it took.
    int32_t Run(int32_t budget);
    TCpuRegisters Registers() const { return CpuGetRegisters(); }
    void SetA(uint8_t a);
    void SetP(uint8_t p);
    void SetX(uint8_t x);

    std::vector<uint8_t> image;
    uint32_t banks = 0;
    int32_t elapsed = 0;
};

} // namespace tessel::test
