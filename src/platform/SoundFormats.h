// The twelve output formats the user can choose, in the order of the settings list.
#pragma once

namespace tessel {

struct SoundFormat {
    const char* item; // the text the settings list shows
    int rate;         // samples per second
    int bits;         // 8 (unsigned) or 16 (signed)
    int channels;     // 1 or 2
};

constexpr int SoundFormatCount = 12;
constexpr SoundFormat SoundFormats[SoundFormatCount] = {
    {"11025 x 8 x 1", 11025, 8, 1},   {"11025 x 8 x 2", 11025, 8, 2},   {"11025 x 16 x 1", 11025, 16, 1},
    {"11025 x 16 x 2", 11025, 16, 2}, {"22050 x 8 x 1", 22050, 8, 1},   {"22050 x 8 x 2", 22050, 8, 2},
    {"22050 x 16 x 1", 22050, 16, 1}, {"22050 x 16 x 2", 22050, 16, 2}, {"44100 x 8 x 1", 44100, 8, 1},
    {"44100 x 8 x 2", 44100, 8, 2},   {"44100 x 16 x 1", 44100, 16, 1}, {"44100 x 16 x 2", 44100, 16, 2},
};

// The entry at `index`; an index outside the list gives the first entry.
constexpr const SoundFormat& SoundFormatAt(int index) {
    return SoundFormats[index >= 0 && index < SoundFormatCount ? index : 0];
}

// The index of a (rate, bits, channels) row, or -1 when it is none of the twelve.
constexpr int FindSoundFormat(int rate, int bits, int channels) {
    for (int i = 0; i < SoundFormatCount; ++i)
        if (SoundFormats[i].rate == rate && SoundFormats[i].bits == bits &&
            SoundFormats[i].channels == channels)
            return i;
    return -1;
}

} // namespace tessel
