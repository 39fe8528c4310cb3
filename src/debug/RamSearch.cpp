#include "debug/RamSearch.h"

#include "emulation/PCE.h"

#include <algorithm>

namespace tessel {

namespace {
bool Compares(uint32_t now, RamCompare compare, uint32_t against) {
    switch (compare) {
    case RamCompare::Equal: return now == against;
    case RamCompare::NotEqual: return now != against;
    case RamCompare::Greater: return now > against;
    case RamCompare::Less: return now < against;
    }
    return false;
}
} // namespace

RamImage RamSnapshot() {
    RamImage ram;
    PceChangeParked([&ram] { std::copy(std::begin(WorkRam), std::end(WorkRam), ram.begin()); });
    return ram;
}

void TRamSearch::Start(const RamImage& ram, RamWidth width) {
    last_ = ram;
    width_ = width;
    candidates_.resize(width == RamWidth::Word ? ram.size() - 1 : ram.size());
    for (size_t offset = 0; offset < candidates_.size(); ++offset)
        candidates_[offset] = static_cast<uint16_t>(offset);
    started_ = true;
}

void TRamSearch::Narrow(const RamImage& ram, RamCompare compare, std::optional<uint32_t> value) {
    std::erase_if(candidates_, [&](uint16_t offset) {
        return !Compares(ValueIn(ram, offset), compare, value ? *value : ValueIn(last_, offset));
    });
    last_ = ram;
}

uint32_t TRamSearch::ValueIn(const RamImage& ram, uint32_t offset) const {
    if (width_ == RamWidth::Byte) return ram[offset];
    return ram[offset] | uint32_t(ram[offset + 1]) << 8; // a word candidate has a byte after it
}

} // namespace tessel
