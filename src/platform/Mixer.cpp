#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessel {

double DecibelGain(int32_t hundredths) {
    if (hundredths <= Mixer::Silence) return 0.0;
    return std::pow(10.0, std::min(hundredths, 0) / 2000.0);
}

// One looping buffer. The emulation thread writes into `staging_` between Lock and Unlock and
// changes settings in `shared_`; the mixing thread reads `shared_` into `mix_` at each Render.
class Mixer::Voice final : public SoundBuffer {
  public:
    explicit Voice(Mixer* mixer) : mixer_(mixer) {
        std::memset(staging_, 128, sizeof staging_);
        std::memcpy(shared_.data, staging_, sizeof staging_);
    }
    ~Voice() override {
        if (mixer_) mixer_->Detach(this);
    }

    bool Lock(uint8_t*& data, uint32_t& length) override {
        data = staging_;
        length = SoundBufferBytes;
        return true;
    }
    void Unlock() override {
        auto lock = Guard();
        std::memcpy(shared_.data, staging_, sizeof staging_);
        ++shared_.version;
    }
    void Play() override {
        Change([](Shared& s) { s.playing = true; });
    }
    void Stop() override {
        Change([](Shared& s) { s.playing = false; });
    }
    bool Playing() override {
        auto lock = Guard();
        return shared_.playing;
    }
    void SetPosition(uint32_t position) override {
        Change([position](Shared& s) { s.position = static_cast<int32_t>(position % SoundBufferBytes); });
    }
    void SetFrequency(uint32_t rate) override {
        if (rate == 0) rate = SoundBufferRate;
        if (rate > MaxRate) return;
        Change([rate](Shared& s) { s.rate = rate; });
    }
    void SetVolume(int32_t volume) override {
        Change([volume](Shared& s) { s.volume = volume; });
    }
    void SetPan(int32_t pan) override {
        Change([pan](Shared& s) { s.pan = pan; });
    }

    // Mixing thread, with `state_` held: takes over the emulation thread's changes.
    void Take(int outputRate, bool stereo) {
        if (mix_.version != shared_.version) {
            mix_.version = shared_.version;
            for (int i = 0; i < SoundBufferBytes; ++i) {
                mix_.level[i] = (shared_.data[i] - 128) / 128.0;
                mix_.area[i + 1] = mix_.area[i] + mix_.level[i];
            }
        }
        if (shared_.position >= 0) {
            mix_.phase = shared_.position;
            shared_.position = -1;
        }
        mix_.playing = shared_.playing;
        mix_.step = static_cast<double>(shared_.rate) / outputRate;
        int32_t right = shared_.volume + std::min(shared_.pan, 0);
        int32_t left = shared_.volume - std::max(shared_.pan, 0);
        mix_.left = DecibelGain(stereo ? left : shared_.volume);
        mix_.right = DecibelGain(stereo ? right : shared_.volume);
    }

    bool Audible() const { return mix_.playing; }
    double Left() const { return mix_.left; }
    double Right() const { return mix_.right; }

    // The mean level over the next output period (the held samples integrated over it, which
    // keeps rates far above the output rate from aliasing), and moves the play position on.
    double Next() {
        double from = mix_.phase;
        double to = from + mix_.step;
        double loops = std::floor(to / SoundBufferBytes);
        to -= loops * SoundBufferBytes;
        mix_.phase = to;
        return (loops * mix_.area[SoundBufferBytes] + Area(to) - Area(from)) / mix_.step;
    }

  private:
    struct Shared {
        uint8_t data[SoundBufferBytes];
        uint32_t version = 0;
        bool playing = false;
        uint32_t rate = SoundBufferRate;
        int32_t volume = 0;
        int32_t pan = 0;
        int32_t position = -1; // a requested play position, -1 when none is waiting
    };
    struct MixSide {
        uint32_t version = ~0u;
        double level[SoundBufferBytes] = {};
        double area[SoundBufferBytes + 1] = {}; // area[i]: sum of the first i levels
        double phase = 0;
        double step = 0;
        double left = 0, right = 0;
        bool playing = false;
    };

    // A buffer outlived by its device keeps its settings but is never mixed again.
    std::unique_lock<std::mutex> Guard() {
        return mixer_ ? std::unique_lock(mixer_->state_) : std::unique_lock<std::mutex>();
    }
    template <typename F> void Change(F change) {
        auto lock = Guard();
        change(shared_);
    }
    // The held signal integrated from the start of the buffer to `position`.
    double Area(double position) const {
        int i = std::min(static_cast<int>(position), SoundBufferBytes - 1);
        return mix_.area[i] + (position - i) * mix_.level[i];
    }

    Mixer* mixer_;
    uint8_t staging_[SoundBufferBytes];
    Shared shared_;
    MixSide mix_;

    friend class Mixer;
};

Mixer::Mixer(int formatIndex) : format_(SoundFormatAt(formatIndex)) {}

Mixer::~Mixer() {
    std::scoped_lock lock(render_, state_);
    for (Voice* voice : voices_)
        voice->mixer_ = nullptr;
}

std::unique_ptr<SoundBuffer> Mixer::CreateBuffer() {
    auto voice = std::make_unique<Voice>(this);
    std::scoped_lock lock(render_, state_);
    voices_.push_back(voice.get());
    return voice;
}

void Mixer::Detach(Voice* voice) {
    std::scoped_lock lock(render_, state_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

bool Mixer::SetFormat(int rate, int bits, int channels) {
    int index = FindSoundFormat(rate, bits, channels);
    if (index < 0) return false;
    std::lock_guard lock(render_);
    format_ = SoundFormats[index];
    return true;
}

SoundFormat Mixer::Format() const {
    std::lock_guard lock(render_);
    return format_;
}

int Mixer::FrameBytes() const {
    SoundFormat format = Format();
    return format.channels * format.bits / 8;
}

void Mixer::TakeSnapshots() {
    std::lock_guard lock(state_);
    for (Voice* voice : voices_)
        voice->Take(format_.rate, format_.channels == 2);
}

namespace {
template <typename T> void Put(uint8_t*& out, T value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

void PutSample(uint8_t*& out, double level, int bits) {
    level = std::clamp(level, -1.0, 1.0);
    if (bits == 8)
        Put(out, static_cast<uint8_t>(std::lround(128 + level * 127)));
    else
        Put(out, static_cast<int16_t>(std::lround(level * 32767)));
}
} // namespace

void Mixer::Render(uint8_t* out, int frames) {
    std::lock_guard lock(render_);
    TakeSnapshots();
    for (int frame = 0; frame < frames; ++frame) {
        double left = 0, right = 0;
        for (Voice* voice : voices_) {
            if (!voice->Audible()) continue;
            double level = voice->Next();
            left += level * voice->Left();
            right += level * voice->Right();
        }
        PutSample(out, left * Headroom, format_.bits);
        if (format_.channels == 2) PutSample(out, right * Headroom, format_.bits);
    }
}

} // namespace tessel
