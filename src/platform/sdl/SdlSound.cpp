#include "platform/sdl/SdlSound.h"

#include <SDL.h>

namespace tessel {

SdlSoundDevice::SdlSoundDevice(int formatIndex) : Mixer(formatIndex) {
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_) Open();
}

SdlSoundDevice::~SdlSoundDevice() {
    Close();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// About 23 ms of output per pull at every rate keeps the latency well under 50 ms.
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

// SDL asks for whole frames of the format it was opened with.
void SdlSoundDevice::Pull(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SdlSoundDevice*>(self);
    device->Render(stream, length / device->frameBytes_);
}

} // namespace tessel
