// Pad input played from a small text script, one step per Update() (the joypad polls once per
// emulated frame). Every source (keyboard, joystick, both) reports the script's states: a plain
// state is held on both players' pads, one written `1:state` or `2:state` on that player's only.
//
// Script format, one line per change:
//     <frame> <states...>
// meaning "from this frame on, these states are held" until the next line. Frames count the
// Update() calls from 0 (the poll at the end of the first emulated frame is frame 0) and must
// increase from line to line. States: up, down, left, right, i (Button 1), ii (Button 2),
// run (Button 3), select (Button 4), and bN for Button N (1-32); case does not matter. A line
// with only a frame number releases everything; `#` starts a comment; blank lines are skipped.
// Before the first line's frame nothing is held.
//     0 right        # walk right from the start
//     120 right i    # and jump
//     130            # let go
//     200 1:run 2:left   # player 1 presses Run while player 2 holds Left
// A comment line `# cheat ADDRESS:VALUE[:COMPARE]` names a cheat the script was recorded with;
// whoever plays the script sets them (Cheats()).
#pragma once
#include "emulation/Cheats.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

class ScriptedInput final : public HostInput {
  public:
    static constexpr uint64_t MaxScriptBytes = 16 << 20;
    // Replaces the script and restarts at frame 0; on failure keeps the old one and says why.
    // Only a regular file is read; anything else is refused at once.
    bool Load(const std::string& path, std::string& error);
    // The same from the script's text; `name` stands for the file in the messages.
    bool LoadText(const std::string& text, const std::string& name, std::string& error);
    void Update() override;
    uint64_t Keyboard(int player) override { return held_[player & 1]; }
    uint64_t Joystick(int player) override { return held_[player & 1]; }
    uint64_t Union(int player) override { return held_[player & 1]; }
    // The cheats the script names.
    const std::vector<TCheat>& Cheats() const { return cheats_; }

    struct Step {
        int64_t frame;
        uint64_t states[2]; // players 1 and 2
    };

  private:
    std::vector<Step> steps_;
    std::vector<TCheat> cheats_;
    size_t next_ = 0;   // the first step not yet reached
    int64_t frame_ = 0; // the frame of the next Update()
    uint64_t held_[2] = {0, 0};
};

} // namespace tessel
