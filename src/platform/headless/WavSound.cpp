#include "platform/headless/WavSound.h"

#include "emulation/PCE.h"

#include <cstdio>
#include <memory>

namespace tessel {

namespace {
constexpr int64_t CyclesPerSecond = int64_t{CyclesPerFrame} * 60;

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> WavHeader(const SoundFormat& format, uint32_t dataBytes) {
    uint32_t align = static_cast<uint32_t>(format.channels * format.bits / 8);
    std::vector<uint8_t> header;
    header.reserve(44); // its fixed size
    auto text = [&](const char* four) { header.insert(header.end(), four, four + 4); };
    text("RIFF");
    PutLittle(header, 36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    PutLittle(header, 16, 4);
    PutLittle(header, 1, 2); // PCM
    PutLittle(header, static_cast<uint32_t>(format.channels), 2);
    PutLittle(header, static_cast<uint32_t>(format.rate), 4);
    PutLittle(header, align * static_cast<uint32_t>(format.rate), 4);
    PutLittle(header, align, 2);
    PutLittle(header, static_cast<uint32_t>(format.bits), 2);
    text("data");
    PutLittle(header, dataBytes, 4);
    return header;
}
} // namespace

void WavSoundDevice::AdvanceFrame(void* device) {
    static_cast<WavSoundDevice*>(device)->Advance(CyclesPerFrame);
}

void WavSoundDevice::Advance(int64_t cycles) {
    cycles_ += cycles;
    int64_t target = cycles_ * Format().rate / CyclesPerSecond;
    int frames = static_cast<int>(target - framesMixed_);
    if (frames <= 0) return;
    size_t at = samples_.size();
    samples_.resize(at + static_cast<size_t>(frames) * static_cast<size_t>(FrameBytes()));
    Render(samples_.data() + at, frames);
    framesMixed_ = target;
}

bool WavSoundDevice::SetFormat(int rate, int bits, int channels) {
    if (!Mixer::SetFormat(rate, bits, channels)) return false;
    samples_.clear();
    cycles_ = 0;
    framesMixed_ = 0;
    return true;
}

bool WavSoundDevice::Save(const std::string& path) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    std::vector<uint8_t> header = WavHeader(Format(), static_cast<uint32_t>(samples_.size()));
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size() &&
                   std::fwrite(samples_.data(), 1, samples_.size(), file.get()) == samples_.size();
    return std::fclose(file.release()) == 0 && written;
}

} // namespace tessel
