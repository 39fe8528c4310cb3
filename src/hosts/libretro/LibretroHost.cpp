#include "hosts/libretro/LibretroHost.h"

#include "video/IO_Video.h"

#include <algorithm>
#include <cstring>

namespace tessel {

void RetroSound::Output(const uint8_t* bytes, size_t count) {
    const size_t frameBytes = 2 * sizeof(int16_t);
    for (size_t frames = count / frameBytes; frames > 0;) {
        if (frames_ == Capacity) Flush();
        size_t taken = std::min(frames, Capacity - frames_);
        std::memcpy(&samples_[frames_ * 2], bytes, taken * frameBytes);
        frames_ += taken;
        bytes += taken * frameBytes;
        frames -= taken;
    }
}

void RetroSound::Flush() {
    // The frontend may take fewer frames than offered; what it leaves is dropped, as it asks.
    if (batch_ && frames_ > 0) batch_(samples_.data(), frames_);
    frames_ = 0;
}

void RetroSound::Silence(size_t frames) {
    static constexpr uint8_t Zeros[256 * 2 * sizeof(int16_t)] = {};
    for (; frames > 0; frames -= std::min<size_t>(frames, 256))
        Output(Zeros, std::min<size_t>(frames, 256) * 2 * sizeof(int16_t));
    Flush();
}

void RetroInput::SetDevice(unsigned port, unsigned device) {
    if (port < PlayerCount) plugged_[port] = device != RETRO_DEVICE_NONE;
}

// The RetroPad's buttons as one bit each, in the frontend's numbering.
uint16_t RetroInput::Buttons(unsigned port) const {
    if (bitmasks_)
        return static_cast<uint16_t>(state_(port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
    uint16_t buttons = 0;
    for (unsigned id = RETRO_DEVICE_ID_JOYPAD_B; id <= RETRO_DEVICE_ID_JOYPAD_A; ++id)
        if (state_(port, RETRO_DEVICE_JOYPAD, 0, id)) buttons |= static_cast<uint16_t>(1u << id);
    return buttons;
}

// A is I and B is II, as the pad's buttons lie; Start is Run. A button with turbo on is pressed
// in every other half of its period while held, counted in the machine's own frames so that a
// state replayed (run-ahead, netplay) presses it as the first time.
uint64_t RetroInput::States(int player, uint16_t buttons) const {
    struct Mapping {
        unsigned id;
        uint64_t state;
    };
    static constexpr Mapping Mappings[] = {
        {RETRO_DEVICE_ID_JOYPAD_UP, InputUp},           {RETRO_DEVICE_ID_JOYPAD_DOWN, InputDown},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, InputLeft},       {RETRO_DEVICE_ID_JOYPAD_RIGHT, InputRight},
        {RETRO_DEVICE_ID_JOYPAD_A, InputButton(1)},     {RETRO_DEVICE_ID_JOYPAD_B, InputButton(2)},
        {RETRO_DEVICE_ID_JOYPAD_START, InputButton(3)}, {RETRO_DEVICE_ID_JOYPAD_SELECT, InputButton(4)},
    };
    uint64_t states = 0;
    for (const Mapping& mapping : Mappings)
        if (buttons & (1u << mapping.id)) states |= mapping.state;
    for (int button = 0; button < 2; ++button) {
        PadTurbo turbo = turbo_[player][button];
        uint32_t period = turbo == PadTurbo::Fast ? 2 : 4;
        auto frame = static_cast<uint32_t>(Vdc.FrameCounter);
        if (turbo != PadTurbo::Off && frame % period >= period / 2) states &= ~InputButton(button + 1);
    }
    return states;
}

void RetroInput::Update() {
    for (int player = 0; player < PlayerCount; ++player)
        held_[player] =
            state_ && plugged_[player] ? States(player, Buttons(static_cast<unsigned>(player))) : 0;
}

} // namespace tessel
