// What the players press, frame by frame, written as an input script (the headless runner's
// format, see ScriptedInput.h) that replays the session exactly: frame N of the script is the
// Nth pad poll after Start, one poll per emulated frame.
#pragma once
#include "emulation/Cheats.h"
#include "emulation/PCE.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

class TInputRecorder {
  public:
    TInputRecorder() = default;
    ~TInputRecorder();
    TInputRecorder(const TInputRecorder&) = delete;
    TInputRecorder& operator=(const TInputRecorder&) = delete;

    // Start and Stop while the machine is paused. `header` goes first as comment lines: it names
    // the ROM and where frame 0 begins (power-on or a state load); the cheats in effect follow
    // it as `cheat CODE` lines, which playing the script sets again.
    void Start(const std::string& header);
    void Stop();
    bool Recording() const { return recording_; }
    int64_t Frames() const { return frames_; }
    // Whether the machine was replaced while recording (a reset, a state loaded, rewound or
    // stepped back to, another ROM) or its cheats or region changed: a script holds none of
    // that, so it ends where it happened.
    bool Cut() const { return cut_; }

    // The script so far, ending with a comment that gives the number of frames recorded.
    std::string Script() const;
    // Written through a temporary file beside `path`; false with `error` set when it fails.
    bool Save(const std::string& path, std::string& error) const;

  private:
    static void Observe(const uint8_t* pads, void* self);
    bool Replaced() const; // the machine is no longer the one recorded

    struct Change {
        int64_t frame;
        uint8_t pads[2];
    };
    std::string header_;
    std::vector<Change> changes_;
    int64_t frames_ = 0;
    // The machine recorded: its PceTimeline(), cheats and region.
    uint32_t timeline_ = 0;
    std::vector<TCheat> cheats_;
    Region region_ = Region::Pce;
    bool recording_ = false;
    bool cut_ = false;
};

} // namespace tessel
