#include "hosts/sdl/SdlSound.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace tessel {

SdlSoundDevice::SdlSoundDevice(int formatIndex) : Mixer(formatIndex), ring_(new uint8_t[RingBytes]) {
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_) Open();
}

SdlSoundDevice::~SdlSoundDevice() {
    Close();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// About 23 ms of output per pull at every rate keeps the latency well under 100 ms.
void SdlSoundDevice::Open() {
    SoundFormat format = Format();
    SDL_AudioSpec wanted{};
    wanted.freq = format.rate;
    wanted.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = static_cast<Uint16>(format.rate >= 44100 ? 1024 : format.rate >= 22050 ? 512 : 256);
    wanted.callback = Pull;
    wanted.userdata = this;
    frameBytes_ = FrameBytes();
    silence_ = format.bits == 8 ? 128 : 0;
    target_ = 2 * wanted.samples;
    written_ = 0;
    read_ = 0;
    playing_ = false;
    SetPace(1);
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlSoundDevice::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_); // waits for a running pull to end
    device_ = 0;
}

bool SdlSoundDevice::SetFormat(int rate, int bits, int channels) {
    if (FindSoundFormat(rate, bits, channels) < 0 || !subsystem_) return false;
    Close();
    Mixer::SetFormat(rate, bits, channels);
    Open();
    return Initialised();
}

int SdlSoundDevice::Waiting() const {
    return static_cast<int>(
        (written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire)) /
        static_cast<uint64_t>(frameBytes_));
}

// The emulation side: what does not fit is dropped. Each delivery nudges the pace by up to
// 0.5% towards the target level, far below what an ear notices as pitch.
void SdlSoundDevice::Output(const uint8_t* bytes, size_t count) {
    double speed = speed_.load(std::memory_order_relaxed);
    if (speed <= 0) count = 0; // muted: the ring runs dry and the audio thread plays silence
    uint64_t written = written_.load(std::memory_order_relaxed);
    uint64_t room = RingBytes - (written - read_.load(std::memory_order_acquire));
    count = std::min<size_t>(count, room - room % static_cast<uint64_t>(frameBytes_));
    for (size_t done = 0; done < count;) {
        size_t at = (written + done) % RingBytes;
        size_t piece = std::min(count - done, RingBytes - at);
        std::memcpy(ring_.get() + at, bytes + done, piece);
        done += piece;
    }
    written_.store(written + count, std::memory_order_release);
    double error = double(target_ - Waiting()) / target_;
    SetPace((1 + std::clamp(error, -1.0, 1.0) * 0.005) / (speed > 0 ? speed : 1));
}

// The audio thread: plays from the ring once it has filled to its target, and silence when it
// runs dry (a paused machine, or a late one) until it has filled again.
void SdlSoundDevice::Play(uint8_t* stream, int length) {
    uint64_t read = read_.load(std::memory_order_relaxed);
    uint64_t waiting = written_.load(std::memory_order_acquire) - read;
    if (!playing_ && waiting >= static_cast<uint64_t>(target_ * frameBytes_)) playing_ = true;
    size_t count = playing_ ? std::min<uint64_t>(waiting, static_cast<uint64_t>(length)) : 0;
    for (size_t done = 0; done < count;) {
        size_t at = (read + done) % RingBytes;
        size_t piece = std::min(count - done, RingBytes - at);
        std::memcpy(stream + done, ring_.get() + at, piece);
        done += piece;
    }
    read_.store(read + count, std::memory_order_release);
    if (count < static_cast<size_t>(length)) {
        std::memset(stream + count, silence_, static_cast<size_t>(length) - count);
        playing_ = false;
    }
}

// SDL asks for whole frames of the format it was opened with.
void SdlSoundDevice::Pull(void* self, uint8_t* stream, int length) {
    static_cast<SdlSoundDevice*>(self)->Play(stream, length);
}

} // namespace tessel
