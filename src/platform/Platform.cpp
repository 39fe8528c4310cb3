#include "platform/Platform.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tessel {

namespace {
class SteadyClock final : public Clock {
  public:
    int64_t Counter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t Frequency() override { return 1000000000; }
    uint32_t TickMs() override { return static_cast<uint32_t>(Counter() / 1000000); }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
} // namespace

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

Platform& Host() {
    static Platform platform{&SystemClock()};
    return platform;
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
    if (Host().messageBox) {
        Host().messageBox(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace tessel
