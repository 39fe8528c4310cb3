// Measurements of recorded 16-bit sound: one side of the frames, pitch by rising zero
// crossings, peaks and RMS level.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessel::test {

// Side 0 (left) or 1 (right) of 16-bit frames of `channels` channels, from byte `from` on.
inline std::vector<int16_t> Side(const std::vector<uint8_t>& bytes, int channels, int side, size_t from = 0) {
    std::vector<int16_t> samples;
    for (size_t at = from + 2 * side; at + 1 < bytes.size(); at += 2 * channels) {
        int16_t s;
        std::memcpy(&s, &bytes[at], 2);
        samples.push_back(s);
    }
    return samples;
}

// Cycles per second at `rate` samples per second, from the first to the last rising crossing.
inline double Frequency(const std::vector<int16_t>& samples, int rate) {
    long first = -1, last = -1, count = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0) first = static_cast<long>(i);
            last = static_cast<long>(i);
            ++count;
        }
    }
    return count < 2 ? 0 : (count - 1) * double(rate) / double(last - first);
}

inline int Highest(const std::vector<int16_t>& s) {
    return s.empty() ? 0 : *std::max_element(s.begin(), s.end());
}
inline int Lowest(const std::vector<int16_t>& s) {
    return s.empty() ? 0 : *std::min_element(s.begin(), s.end());
}
inline int Peak(const std::vector<int16_t>& s) {
    return std::max(Highest(s), -Lowest(s));
}

inline double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

} // namespace tessel::test
