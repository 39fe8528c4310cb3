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
    // stepped back to, another ROM), its cheats or region changed or its memory was written from
    // outside (PceOutsideChanges): a script holds none of that, so it ends where it happened.
    bool Cut() const { return cut_ != nullptr; }
    // What happened there, as the script's last comment says it; empty when not cut.
    std::string CutReason() const { return cut_ ? cut_ : ""; }

    // The script so far, ending with a comment that gives the number of frames recorded.
    std::string Script() const;
    // Written through a temporary file beside `path`; false with `error` set when it fails.
    bool Save(const std::string& path, std::string& error) const;

  private:
    static void Observe(const uint8_t* pads, void* self);
    // Why the machine is no longer the one recorded, or nullptr while it is.
    const char* Replaced() const;

    struct Change {
        int64_t frame;
        uint8_t pads[2];
    };
    std::string header_;
    std::vector<Change> changes_;
    int64_t frames_ = 0;
    // The machine recorded: its PceTimeline(), PceOutsideChanges(), cheats and region.
    uint32_t timeline_ = 0;
    uint32_t outside_ = 0;
    std::vector<TCheat> cheats_;
    Region region_ = Region::Pce;
    bool recording_ = false;
    const char* cut_ = nullptr; // why the script ends before Stop
};

} // namespace tessel
