// Placeholder: pad input read from a small text script, one step per Update (one per frame).
// The devices work replaces it.
#pragma once
#include "platform/Platform.h"

#include <string>

namespace tessel {

class ScriptedInput final : public HostInput {
  public:
    bool Load(const std::string&, std::string& error) {
        error = "scripted input is not available yet";
        return false;
    }
    void Update() override {}
    uint64_t Keyboard() override { return 0; }
    uint64_t Joystick() override { return 0; }
    uint64_t Union() override { return 0; }
};

} // namespace tessel
