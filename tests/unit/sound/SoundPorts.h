// The sound generator's ports and one-line access to them through the I/O page.
#pragma once
#include "io/IO.h"

#include <cstdint>

namespace tessel::test {

enum SoundPort : uint32_t {
    Select = 0x0800,
    MainBalance = 0x0801,
    FrequencyLow = 0x0802,
    FrequencyHigh = 0x0803,
    Control = 0x0804,
    Balance = 0x0805,
    Wave = 0x0806,
    Noise = 0x0807,
    LfoFrequency = 0x0808,
    LfoControl = 0x0809,
};

inline void Put(uint32_t port, uint8_t value) {
    IoPage.write[port](value);
}
inline uint8_t Get(uint32_t port) {
    return IoPage.read[port]();
}

} // namespace tessel::test
