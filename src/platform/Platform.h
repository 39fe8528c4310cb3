// The only doors from the emulation core to the outside world. The front end (Qt window or the
// headless runner) implements these and publishes them in Host() before PceInit.
#pragma once
#include "platform/FrameSink.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessel {

// High-resolution counter, millisecond tick and sleep.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t Counter() = 0;   // current count
    virtual int64_t Frequency() = 0; // counts per second
    virtual uint32_t TickMs() = 0;   // milliseconds, wrapping at 32 bits
    // Sleeps until shortly before Counter() reaches `count` (at once if it has): it may wake up
    // to a fraction of a millisecond early, which the caller busy-waits, but rarely late.
    virtual void SleepUntil(int64_t count) = 0;
};

// Posted window messages; Post never waits for the receiver.
constexpr uint32_t StatusMessage = 0x81F4;
constexpr uint32_t CpuStoppedMessage = 0x81F5;
class MessageTarget {
  public:
    virtual ~MessageTarget() = default;
    virtual void Post(uint32_t message, uint32_t wParam, uint32_t lParam) = 0;
};

// The window's picture (or the headless surface). Present runs on the worker thread, once per
// shown frame: it copies the frame at most once and never blocks for long.
class Display {
  public:
    virtual ~Display() = default;
    virtual void Present(const VideoFrame& frame) = 0;
    virtual void WaitForVerticalBlank() = 0; // returns at once where the toolkit cannot wait
};

// One change of the sound generator's state, as the register unit decided it. `channel` is
// 0-5 for the channel fields; `index` is a wave index (Wave, WaveIndex) or the period's high
// nibble (Period); `value` is the byte that field now holds.
enum class SoundField : uint8_t {
    MainBalance, // value: high nibble left, low nibble right
    LfoFrequency,
    LfoControl,
    Period,    // index: bits 8-11, value: bits 0-7
    Control,   // bit 7 on, bit 6 direct output, bits 0-4 volume
    Balance,   // high nibble left, low nibble right
    Wave,      // the waveform sample at index is now value (0-31); the wave index moves past it
    WaveIndex, // the wave index is now index
    Level,     // direct output: the channel's output is now value (0-31)
    Noise,     // bit 7 on, bits 0-4 noise frequency
};
struct SoundChange {
    SoundField field;
    uint8_t channel = 0;
    uint8_t index = 0;
    uint8_t value = 0;
};

// Where the sound goes. The emulation side calls Change and Advance from one thread at a time,
// with emulated cycles that never go back: what changed and when, and how far emulated time
// has come (everything before that cycle can be heard).
class SoundDevice {
  public:
    virtual ~SoundDevice() = default;
    virtual bool Initialised() = 0;
    virtual bool SetFormat(int rate, int bits, int channels) = 0;
    virtual void Change(uint64_t cycle, const SoundChange& change) = 0;
    virtual void Advance(uint64_t cycle) = 0;
};

// Host input states: Up, Down, Left, Right and Button 1-32 as bits of one word. Each player has
// his own: his keys on the keyboard, his game pad, and the two together.
enum InputBit : uint64_t {
    InputUp = 1ull << 0,
    InputDown = 1ull << 1,
    InputLeft = 1ull << 2,
    InputRight = 1ull << 3,
};
constexpr uint64_t InputButton(int n) {
    return 1ull << (3 + n);
} // n = 1..32
class HostInput {
  public:
    virtual ~HostInput() = default;
    virtual void Update() = 0;                 // reads the current device states
    virtual uint64_t Keyboard(int player) = 0; // player 0 or 1
    virtual uint64_t Joystick(int player) = 0;
    virtual uint64_t Union(int player) = 0; // every enabled device; players 0 to Players() - 1
    // Players 3 to 5 play on the multi-tap's further pads through Union, where a host has them.
    virtual int Players() { return 2; }
};

// Modal message box with a caption and one OK button (the log's "Log" box).
using MessageBoxHook = void (*)(const std::string& caption, const std::string& text);

// What the front end hands to the devices. Null members mean "none": no sound device, no
// display, nobody to post to. The clock is always set (Host() starts with a steady clock).
struct Platform {
    Clock* clock = nullptr;
    Display* display = nullptr;
    SoundDevice* sound = nullptr;
    HostInput* input = nullptr;
    MessageTarget* messages = nullptr;
    MessageBoxHook messageBox = nullptr; // null: the text goes to standard error
};
Platform& Host();

// The system clock: steady_clock in nanoseconds.
Clock& SystemClock();
void ShowMessageBox(const std::string& caption, const std::string& text);

} // namespace tessel
