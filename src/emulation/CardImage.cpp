#include "emulation/CardImage.h"

#include <array>

namespace tessel {

namespace {
constexpr size_t BankSize = 8192;
constexpr uint16_t BankBase = 0xE000, ResetVector = 0xFFFE, VectorsStart = 0xFFF6;
constexpr int InstructionsLooked = 4;

constexpr uint8_t Reversed(uint8_t byte) {
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit)
        out = static_cast<uint8_t>(out | ((byte >> bit & 1) << (7 - bit)));
    return out;
}

constexpr auto ReverseTable = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = Reversed(static_cast<uint8_t>(i));
    return table;
}();

// Start-up instructions and their lengths: the flags and the speed set, the stack pointer,
// the mapping registers loaded, the first stores and jumps. 0: not one of them.
constexpr auto StartUpLengths = [] {
    std::array<uint8_t, 256> length{};
    for (uint8_t op :
         {0x78, 0xD8, 0xD4, 0x54, 0x9A, 0x62, 0x82, 0xC2, 0xEA}) // SEI CLD CSH CSL TXS CLA CLX CLY NOP
        length[op] = 1;
    for (uint8_t op : {0xA9, 0xA2, 0xA0, 0x53}) // LDA # LDX # LDY # TAM
        length[op] = 2;
    for (uint8_t op : {0x8D, 0x9C, 0x4C, 0x20}) // STA abs, STZ abs, JMP abs, JSR abs
        length[op] = 3;
    return length;
}();

// How much of the first bank, read through `byte`, looks like a program's start.
template <class Byte> int StartScore(std::span<const uint8_t> bank, Byte byte) {
    auto at = [&](size_t offset) { return byte(bank[offset]); };
    const uint16_t reset =
        static_cast<uint16_t>(at(ResetVector - BankBase) | at(ResetVector - BankBase + 1) << 8);
    if (reset < BankBase || reset >= VectorsStart) return 0;
    int score = 1;
    size_t offset = reset - BankBase;
    for (int n = 0; n < InstructionsLooked && offset < VectorsStart - BankBase; ++n, ++score) {
        const uint8_t length = StartUpLengths[at(offset)];
        if (length == 0) break;
        offset += length;
    }
    return score;
}
} // namespace

bool CardLooksBitReversed(std::span<const uint8_t> banks) {
    if (banks.size() < BankSize) return false;
    const std::span<const uint8_t> first = banks.first(BankSize);
    const int stored = StartScore(first, [](uint8_t b) { return b; });
    const int reversed = StartScore(first, [](uint8_t b) { return ReverseTable[b]; });
    return reversed > stored;
}

void CardReverseBits(std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes)
        byte = ReverseTable[byte];
}

} // namespace tessel
