// The RAM search: finds where a game keeps a number (lives, time, a counter) by narrowing the
// work RAM offsets, snapshot after snapshot, to those whose value changed as the player saw it
// change: equal to, not equal to, greater or less than the last snapshot's value there, or a
// value he names. Values are unsigned, a byte or a 16-bit little-endian word starting at each
// offset.
#pragma once
#include "cpu/CPU.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessel {

enum class RamCompare : uint8_t { Equal, NotEqual, Greater, Less };
enum class RamWidth : uint8_t { Byte, Word };

using RamImage = std::array<uint8_t, CpuBankSize>;

// Work RAM as it stands, taken with the machine parked (a running machine is paused for the copy
// and runs on after it).
RamImage RamSnapshot();

// The physical address of a work RAM offset (bank $F8), as cheat codes name it.
constexpr uint32_t WorkRamAddress(uint32_t offset) {
    return uint32_t(0xF8) * CpuBankSize + offset;
}

class TRamSearch {
  public:
    // A new search from the snapshot `ram`: every offset is a candidate (for words, every one
    // with a byte after it).
    void Start(const RamImage& ram, RamWidth width);
    // Keeps the candidates whose value in `ram` compares so with the last snapshot's value at
    // the same offset, or with `value` when one is given; `ram` is the last snapshot from then on.
    void Narrow(const RamImage& ram, RamCompare compare, std::optional<uint32_t> value = std::nullopt);

    bool Started() const { return started_; }
    RamWidth Width() const { return width_; }
    const std::vector<uint16_t>& Candidates() const { return candidates_; }
    // The value at `offset` in the last snapshot.
    uint32_t Value(uint32_t offset) const { return ValueIn(last_, offset); }

  private:
    uint32_t ValueIn(const RamImage& ram, uint32_t offset) const;

    RamImage last_{};
    RamWidth width_ = RamWidth::Byte;
    std::vector<uint16_t> candidates_;
    bool started_ = false;
};

} // namespace tessel
