// The machine's platform inside a libretro frontend: the frame it last presented (handed to the
// frontend as it is, never copied), the mixer's sound gathered for the batch callback, and the
// RetroPads of up to five players read through the frontend's input callback.
#pragma once
#include "hosts/libretro/LibretroApi.h"
#include "io/IO_Joystick.h"
#include "platform/Platform.h"
#include "sound/Mixer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel {

class RetroDisplay final : public Display {
  public:
    void Present(const VideoFrame& frame) override {
        if (!frame.pixels) return;
        frame_ = frame;
        fresh_ = true;
    }
    void WaitForVerticalBlank() override {}

    const VideoFrame& Frame() const { return frame_; }
    // Whether a frame came since the last call.
    bool TakeFresh() {
        bool fresh = fresh_;
        fresh_ = false;
        return fresh;
    }

  private:
    VideoFrame frame_{};
    bool fresh_ = false;
};

// 44.1 kHz, 16-bit stereo, as the frontend's batch callback takes it.
class RetroSound final : public Mixer {
  public:
    static constexpr int FormatIndex = 11;
    RetroSound() : Mixer(FormatIndex) {}

    void SetBatch(retro_audio_sample_batch_t batch) { batch_ = batch; }
    // Hands over what was made since the last call.
    void Flush();
    // A frame's worth of silence (a stopped machine keeps the frontend's clock going).
    void Silence(size_t frames);

  protected:
    void Output(const uint8_t* bytes, size_t count) override;

  private:
    static constexpr size_t Capacity = 4096; // stereo frames held before they go out
    retro_audio_sample_batch_t batch_ = nullptr;
    std::array<int16_t, Capacity * 2> samples_{};
    size_t frames_ = 0;
};

enum class PadTurbo : uint8_t { Off, Slow, Fast };

class RetroInput final : public HostInput {
  public:
    static constexpr int PlayerCount = PadCount;

    void SetState(retro_input_state_t state) { state_ = state; }
    void SetBitmasks(bool bitmasks) { bitmasks_ = bitmasks; }
    void SetDevice(unsigned port, unsigned device);
    // Turbo for button I (0) or II (1) of a player.
    void SetTurbo(int player, int button, PadTurbo turbo) { turbo_[player][button] = turbo; }

    void Update() override;
    uint64_t Keyboard(int player) override { return Union(player); }
    uint64_t Joystick(int player) override { return Union(player); }
    uint64_t Union(int player) override { return player >= 0 && player < PlayerCount ? held_[player] : 0; }
    int Players() override { return PlayerCount; }

  private:
    uint16_t Buttons(unsigned port) const;
    uint64_t States(int player, uint16_t buttons) const;

    retro_input_state_t state_ = nullptr;
    bool bitmasks_ = false;
    std::array<bool, PlayerCount> plugged_{true, true, true, true, true};
    std::array<std::array<PadTurbo, 2>, PlayerCount> turbo_{};
    std::array<uint64_t, PlayerCount> held_{};
};

} // namespace tessel
