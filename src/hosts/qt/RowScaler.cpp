#include "hosts/qt/RowScaler.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define TESSEL_SHUFFLE_ROWS 1
#include <immintrin.h>
#endif

namespace tessel {

namespace {
#ifdef TESSEL_SHUFFLE_ROWS
// SSSE3's byte shuffle; present on every x86-64 processor made since about 2010.
[[gnu::target("ssse3")]] void ShuffleGroups(const uint32_t* in, uint32_t* out, const int* from,
                                            const std::array<uint8_t, 16>* shuffle, size_t groups) {
    for (size_t g = 0; g < groups; ++g) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from[g]));
        const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle[g].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * g), _mm_shuffle_epi8(pixels, order));
    }
}
bool CanShuffle() {
    static const bool can = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3");
    }();
    return can;
}
#endif

// The channels of 0xffRRGGBB shifted right together, each losing the bits that would fall into
// its neighbour; the alpha byte stays out. A channel c becomes c - c/4 or c - c/2; the loop is
// one the compiler widens to vectors.
constexpr uint32_t QuarterMask = 0x003F3F3F, HalfMask = 0x007F7F7F;
inline void Darken(const uint32_t* __restrict in, uint32_t* __restrict out, int width, int shift,
                   uint32_t mask) {
    for (int x = 0; x < width; ++x)
        out[x] = in[x] - (in[x] >> shift & mask);
}
#ifdef TESSEL_SHUFFLE_ROWS
// In 32-byte vectors the darkened rows cost what copied rows do; in 16-byte ones a tenth more.
[[gnu::target("avx2")]] void DarkenWide(const uint32_t* in, uint32_t* out, int width, int shift,
                                        uint32_t mask) {
    Darken(in, out, width, shift, mask);
}
bool CanDarkenWide() {
    static const bool can = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }();
    return can;
}
#endif
} // namespace

void TRowScaler::Prepare(int sourceWidth, int width) {
    if (sourceWidth == sourceWidth_ && width == width_) return;
    sourceWidth_ = sourceWidth;
    width_ = width;
    from_.resize(size_t(width));
    for (int x = 0; x < width; ++x)
        from_[size_t(x)] = int((2 * int64_t(x) + 1) * sourceWidth / (2 * int64_t(width)));
    groupFrom_.clear();
    groupShuffle_.clear();
#ifdef TESSEL_SHUFFLE_ROWS
    if (!CanShuffle() || width < sourceWidth) return;
    for (int g = 0; g + 4 <= width; g += 4) {
        std::array<uint8_t, 16> shuffle;
        for (int i = 0; i < 16; ++i)
            shuffle[size_t(i)] =
                static_cast<uint8_t>(4 * (from_[size_t(g + i / 4)] - from_[size_t(g)]) + i % 4);
        groupFrom_.push_back(from_[size_t(g)]);
        groupShuffle_.push_back(shuffle);
    }
#endif
}

void TRowScaler::Scale(const uint32_t* in, uint32_t* out) const {
    size_t x = 0;
#ifdef TESSEL_SHUFFLE_ROWS
    ShuffleGroups(in, out, groupFrom_.data(), groupShuffle_.data(), groupFrom_.size());
    x = 4 * groupFrom_.size();
#endif
    for (; x < from_.size(); ++x)
        out[x] = in[from_[x]];
}

void DarkenRow(const uint32_t* in, uint32_t* out, int width, Scanlines level) {
    const int shift = level == Scanlines::Half ? 1 : 2;
    const uint32_t mask = level == Scanlines::Off ? 0 : level == Scanlines::Half ? HalfMask : QuarterMask;
#ifdef TESSEL_SHUFFLE_ROWS
    if (CanDarkenWide()) return DarkenWide(in, out, width, shift, mask);
#endif
    Darken(in, out, width, shift, mask);
}

} // namespace tessel
