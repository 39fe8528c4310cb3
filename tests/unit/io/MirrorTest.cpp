// Each device answers throughout its 1-KB range of the hardware page, its ports repeating; what
// a device leaves unclaimed stays unclaimed in every repetition.
#include "Devices.h"
#include "io/IO_Joystick.h"

#include <ostream>

namespace tessel::test {
namespace {

// A register written through one address and read back through another of the same device.
struct MirroredRegister {
    const char* what;
    std::vector<std::pair<int, uint8_t>> writes; // address, value, in order
    int readAddress;
    uint8_t expected;
};

void PrintTo(const MirroredRegister& c, std::ostream* out) {
    *out << c.what;
}

class Mirrors : public Devices, public ::testing::WithParamInterface<MirroredRegister> {};

TEST_P(Mirrors, ReachTheSameRegister) {
    for (auto [address, value] : GetParam().writes)
        Write(address, value);
    EXPECT_EQ(Read(GetParam().readAddress), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Mirrors,
    ::testing::Values(
        // Video: select MWR through $0200, write its low byte through $0202, read at $0002.
        MirroredRegister{"video register select and data", {{0x0200, 9}, {0x0202, 0x50}}, 0x0002, 0x50},
        MirroredRegister{"video data at the top of its range", {{0x03FC, 9}, {0x03FF, 0x12}}, 0x0003, 0x12},
        // A register selected through the canonical port is reached through a mirror, and back.
        MirroredRegister{"video selection shared by mirrors", {{0x0000, 7}, {0x0206, 0x34}}, 0x03FE, 0x34},
        MirroredRegister{"video VRAM through mirrors",
                         {{0x0100, 0},
                          {0x0102, 0x20},
                          {0x0103, 0},
                          {0x0300, 2},
                          {0x0302, 0xAB},
                          {0x0303, 0xCD},
                          {0x0000, 1},
                          {0x0002, 0x20},
                          {0x0003, 0},
                          {0x0000, 2}},
                         0x0202,
                         0xAB},
        MirroredRegister{"video status read at $03FC", {}, 0x03FC, 0x00},
        // Colour encoder: every 8 addresses.
        MirroredRegister{"palette address and data",
                         {{0x07FA, 0x21}, {0x07FB, 0}, {0x07FC, 0x3F}, {0x0402, 0x21}},
                         0x040C,
                         0x3F},
        MirroredRegister{"palette address high", {{0x0603, 1}}, 0x0403, 1},
        // Sound: every 16 addresses; channel select reads back.
        MirroredRegister{"sound channel select", {{0x0BF0, 3}}, 0x0800, 3},
        MirroredRegister{"sound main balance", {{0x0811, 0x5A}}, 0x0BF1, 0x5A},
        // Timer: every 2; enabling loads the reload value into the counter.
        MirroredRegister{"timer reload and enable", {{0x0FFE, 0x15}, {0x0C03, 1}}, 0x0C00, 0x15},
        MirroredRegister{"timer enable read", {{0x0C01, 1}}, 0x0E03, 1},
        // Interrupt controller: every 4.
        MirroredRegister{"interrupt mask", {{0x17FE, 5}}, 0x1402, 5},
        MirroredRegister{"interrupt mask read at a mirror", {{0x1402, 3}}, 0x1406, 3}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(Devices, JoypadAnswersThroughoutItsRange) {
    Joypad.PadStates[0] = 0x5A;
    Write(0x13FF, 3); // first pad, directions half, through the last mirror
    EXPECT_EQ(Read(0x1200), PortFixedPce | 0x5);
    Write(0x1001, 0); // buttons half
    EXPECT_EQ(Read(0x13FF), PortFixedPce | 0xA);
}

TEST_F(Devices, WhatADeviceLeavesUnclaimedStaysUnclaimedInItsMirrors) {
    uint32_t reads = UnclaimedReads, writes = UnclaimedWrites;
    const int unclaimedReads[] = {0x0400, 0x0401, 0x0406, 0x07F9, 0x07FF, 0x080A, 0x0BFF, 0x1400, 0x17FD};
    for (int address : unclaimedReads)
        EXPECT_EQ(Read(address), 0xFF) << address;
    for (int address : {0x0001, 0x0201, 0x03FD, 0x0401, 0x07FE, 0x080F, 0x1401})
        Write(address, 0);
    EXPECT_EQ(UnclaimedReads - reads, std::size(unclaimedReads));
    EXPECT_EQ(UnclaimedWrites - writes, 7u);
}

} // namespace
} // namespace tessel::test
