#include "hosts/headless/WavSound.h"

#include "platform/System.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace tessel {

namespace {
constexpr size_t HeaderBytes = 44;

void PutLittle(uint8_t*& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        *out++ = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, HeaderBytes> WavHeader(const SoundFormat& format, uint32_t dataBytes) {
    uint32_t align = static_cast<uint32_t>(format.channels * format.bits / 8);
    std::array<uint8_t, HeaderBytes> header{};
    uint8_t* out = header.data();
    auto text = [&](const char* four) {
        std::memcpy(out, four, 4);
        out += 4;
    };
    text("RIFF");
    PutLittle(out, 36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2); // PCM
    PutLittle(out, static_cast<uint32_t>(format.channels), 2);
    PutLittle(out, static_cast<uint32_t>(format.rate), 4);
    PutLittle(out, align * static_cast<uint32_t>(format.rate), 4);
    PutLittle(out, align, 2);
    PutLittle(out, static_cast<uint32_t>(format.bits), 2);
    text("data");
    PutLittle(out, dataBytes, 4);
    return header;
}

std::string Reason() {
    return std::strerror(errno);
}
} // namespace

WavSoundDevice::WavSoundDevice(int formatIndex, std::string path)
    : Mixer(formatIndex), path_(std::move(path)), temporary_(path_ + ".tmp") {
    Start();
}

WavSoundDevice::~WavSoundDevice() {
    Discard();
}

// A temporary left by an interrupted run is replaced; the new one is made exclusively, never
// through whatever stands at that name.
bool WavSoundDevice::Start() {
    Discard();
    error_.clear();
    data_ = 0;
    std::remove(temporary_.c_str());
    file_ = std::fopen(temporary_.c_str(), "wbx");
    if (!file_) {
        Fail("cannot create " + temporary_ + ": " + Reason());
        return false;
    }
    auto header = WavHeader(Format(), 0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        Fail("cannot write " + temporary_);
    return error_.empty();
}

bool WavSoundDevice::SetFormat(int rate, int bits, int channels) {
    return Mixer::SetFormat(rate, bits, channels) && Start();
}

void WavSoundDevice::Output(const uint8_t* bytes, size_t count) {
    if (!file_) return;
    if (data_ + count > MaxDataBytes) {
        Fail("the recording would pass the 4 GiB a WAV file can hold");
        return;
    }
    if (std::fwrite(bytes, 1, count, file_) != count) {
        Fail("cannot write " + temporary_ + ": " + Reason());
        return;
    }
    data_ += count;
}

bool WavSoundDevice::Finish() {
    if (!file_) return false;
    auto header = WavHeader(Format(), static_cast<uint32_t>(data_));
    bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                   std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        Fail("cannot write " + temporary_ + ": " + Reason());
    } else if (!FileReplace(temporary_, path_)) { // over an older recording too, on every system
        Fail("cannot rename " + temporary_ + " to " + path_);
    }
    if (!error_.empty()) std::remove(temporary_.c_str());
    return error_.empty();
}

void WavSoundDevice::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    Discard();
}

void WavSoundDevice::Discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporary_.c_str());
}

} // namespace tessel
