// A sound device that records every platform call as text ("2 rate 874", "0 play"), so tests
// can see exactly what a register write asked of the output.
#pragma once
#include "platform/Platform.h"

#include <memory>
#include <string>
#include <vector>

namespace tessel::test {

class FakeSoundDevice final : public SoundDevice {
  public:
    class Buffer final : public SoundBuffer {
      public:
        Buffer(FakeSoundDevice& device, int index) : device_(device), index_(index) { ++device_.live; }
        ~Buffer() override { --device_.live; }
        bool Lock(uint8_t*& data, uint32_t& length) override {
            data = bytes;
            length = SoundBufferBytes;
            return true;
        }
        void Unlock() override { Note("fill"); }
        void Play() override {
            playing = true;
            Note("play");
        }
        void Stop() override {
            playing = false;
            Note("stop");
        }
        bool Playing() override { return playing; }
        void SetPosition(uint32_t position) override { Note("position " + std::to_string(position)); }
        void SetFrequency(uint32_t rate) override { Note("rate " + std::to_string(rate)); }
        void SetVolume(int32_t volume) override { Note("volume " + std::to_string(volume)); }
        void SetPan(int32_t pan) override { Note("pan " + std::to_string(pan)); }

        uint8_t bytes[SoundBufferBytes] = {};
        bool playing = false;

      private:
        void Note(const std::string& what) { device_.log.push_back(std::to_string(index_) + " " + what); }
        FakeSoundDevice& device_;
        int index_;
    };

    bool Initialised() override { return true; }
    std::unique_ptr<SoundBuffer> CreateBuffer() override {
        if (created == failAt) return nullptr;
        auto buffer = std::make_unique<Buffer>(*this, created++);
        buffers.push_back(buffer.get());
        return buffer;
    }
    bool SetFormat(int, int, int) override { return true; }

    std::vector<std::string> log;
    std::vector<Buffer*> buffers; // in creation order: channel c is buffers[c]
    int created = 0;
    int failAt = -1; // the creation that fails, -1 for none
    int live = 0;
};

} // namespace tessel::test
