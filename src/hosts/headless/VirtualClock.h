// A clock that only moves when it is slept on or read, so a headless run is deterministic and
// never late: emulation itself takes no virtual time.
#pragma once
#include "platform/Platform.h"

namespace tessel {

class VirtualClock final : public Clock {
  public:
    static constexpr int64_t TicksPerSecond = 60000; // 1000 ticks a frame, 60 a millisecond
    int64_t Counter() override { return now_++; }    // each read moves a tick: busy-waits end
    int64_t Frequency() override { return TicksPerSecond; }
    uint32_t TickMs() override { return static_cast<uint32_t>(now_ / (TicksPerSecond / 1000)); }
    void SleepUntil(int64_t count) override {
        if (now_ < count) now_ = count;
    }

  private:
    int64_t now_ = 0;
};

} // namespace tessel
