#include "sound/IO_Sound.h"

#include "io/IO.h"
#include "sound/SoundOutput.h"

#include <cstring>
#include <iterator>

namespace tessel {

SoundState Sound;

namespace {
constexpr uint32_t FirstPort = 0x0800;

int Selected() {
    return Sound.ChannelSelect;
}
SoundChannel& SelectedChannel() {
    return Sound.Channels[Sound.ChannelSelect];
}

uint8_t ReadSelect() {
    return Sound.ChannelSelect;
}
// Six channels in three bits: 6 and 7 wrap round to channels 0 and 1.
void WriteSelect(uint8_t value) {
    Sound.ChannelSelect = (value & 7) % SoundChannelCount;
}

uint8_t ReadMainBalance() {
    return Sound.MainBalance;
}
void WriteMainBalance(uint8_t value) {
    if (value == Sound.MainBalance) return;
    Sound.MainBalance = value;
    SoundChanged(SoundField::MainBalance);
}

uint8_t ReadFrequencyLow() {
    return SelectedChannel().FrequencyLow;
}
void WriteFrequencyLow(uint8_t value) {
    if (value == SelectedChannel().FrequencyLow) return;
    SelectedChannel().FrequencyLow = value;
    SoundChanged(SoundField::Period, Selected());
}

uint8_t ReadFrequencyHigh() {
    return SelectedChannel().FrequencyHigh;
}
// Compared as written, so a value with bits 4-7 set always counts as a change.
void WriteFrequencyHigh(uint8_t value) {
    if (value == SelectedChannel().FrequencyHigh) return;
    SelectedChannel().FrequencyHigh = value & 0x0F;
    SoundChanged(SoundField::Period, Selected());
}

uint8_t ReadControl() {
    return SelectedChannel().Control;
}
void WriteControl(uint8_t value) {
    SoundChannel& channel = SelectedChannel();
    uint8_t old = channel.Control;
    if (value == old) return;
    int c = Selected();
    if (value & ChannelOn) {
        channel.WaveDirty = 0;
    } else if (value & DirectOutput) {
        channel.WaveIndex = 0;
        SoundChanged(SoundField::WaveIndex, c);
    }
    channel.Control = value;
    SoundChanged(SoundField::Control, c);
}

uint8_t ReadBalance() {
    return SelectedChannel().Balance;
}
void WriteBalance(uint8_t value) {
    if (value == SelectedChannel().Balance) return;
    SelectedChannel().Balance = value;
    SoundChanged(SoundField::Balance, Selected());
}

uint8_t ReadWave() {
    SoundChannel& channel = SelectedChannel();
    uint8_t sample = Sound.Waveform[Selected()][channel.WaveIndex] >> 3;
    channel.WaveIndex = (channel.WaveIndex + 1) & (WaveSamples - 1);
    return sample;
}
// In direct output the sample is the channel's output at once; otherwise the waveform only
// takes samples while the channel is off.
void WriteWave(uint8_t value) {
    SoundChannel& channel = SelectedChannel();
    uint8_t sample = static_cast<uint8_t>(value << 3);
    if (channel.Control & DirectOutput) {
        SoundLevel(Selected(), value & 0x1F);
        return;
    }
    if (channel.Control & ChannelOn) return;
    uint8_t& stored = Sound.Waveform[Selected()][channel.WaveIndex];
    if (stored != sample) {
        stored = sample;
        channel.WaveDirty = 1;
    }
    SoundChanged(SoundField::Wave, Selected(), channel.WaveIndex);
    channel.WaveIndex = (channel.WaveIndex + 1) & (WaveSamples - 1);
}

uint8_t ReadNoise() {
    return SelectedChannel().Noise;
}
void WriteNoise(uint8_t value) {
    SoundChannel& channel = SelectedChannel();
    int c = Selected();
    if (value == channel.Noise || c < 4) return;
    channel.Noise = value;
    SoundChanged(SoundField::Noise, c);
}

uint8_t ReadLfoFrequency() {
    return Sound.LfoFrequency;
}
void WriteLfoFrequency(uint8_t value) {
    if (value == Sound.LfoFrequency) return;
    Sound.LfoFrequency = value;
    SoundChanged(SoundField::LfoFrequency);
}

uint8_t ReadLfoControl() {
    return Sound.LfoControl;
}
void WriteLfoControl(uint8_t value) {
    if (value == Sound.LfoControl) return;
    Sound.LfoControl = value;
    SoundChanged(SoundField::LfoControl);
}

constexpr IoReadHandler Reads[] = {ReadSelect,       ReadMainBalance, ReadFrequencyLow, ReadFrequencyHigh,
                                   ReadControl,      ReadBalance,     ReadWave,         ReadNoise,
                                   ReadLfoFrequency, ReadLfoControl};
constexpr IoWriteHandler Writes[] = {
    WriteSelect,  WriteMainBalance, WriteFrequencyLow, WriteFrequencyHigh, WriteControl,
    WriteBalance, WriteWave,        WriteNoise,        WriteLfoFrequency,  WriteLfoControl};
static_assert(std::size(Reads) == std::size(Writes));

} // namespace

void SoundInstall() {
    // A machine installed afresh (a host that shuts the controller down and starts it again) is
    // as at power-on: nothing of the last machine's generator, not even what a reset keeps.
    Sound = SoundState{};
    ResetList.push_back(SoundReset);
    for (uint32_t i = 0; i < std::size(Reads); ++i) {
        IoPage.read[FirstPort + i] = Reads[i];
        IoPage.write[FirstPort + i] = Writes[i];
    }
    MirrorDeviceSlots(FirstPort, 16);
    SoundOutputInstall();
    SoundReset();
}

void SoundReset() {
    Sound.ChannelSelect = 0;
    Sound.MainBalance = 0;
    Sound.LfoFrequency = 0;
    Sound.LfoControl = 0;
    for (SoundChannel& channel : Sound.Channels)
        channel = SoundChannel{0, 0, 0, 0, 0, 0, channel.WaveDirty};
    for (auto& wave : Sound.Waveform)
        for (uint8_t& sample : wave)
            sample = 0;
    SoundChangedAll();
}

bool SoundStateCheck(const uint8_t* block) {
    SoundState loaded;
    std::memcpy(&loaded, block, sizeof loaded);
    if (loaded.ChannelSelect >= SoundChannelCount) return false;
    for (const SoundChannel& channel : loaded.Channels)
        if (channel.WaveIndex >= WaveSamples) return false;
    return true;
}

void SoundStateApply(const uint8_t*) {
    SoundChangedAll();
}

} // namespace tessel
