// Game pads through SDL2's GameController interface: SDL's built-in mappings plus those of an
// optional mapping file, every connected pad read by its position in the order they were
// found. A pad plugged in or pulled out while the program runs is picked up or dropped at the
// next update. A joystick that no mapping knows is read raw: axes 0 and 1 and the first hat
// give the directions, its buttons keep their numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _SDL_GameController;
struct _SDL_Joystick;

namespace tessel {

constexpr int JoystickRange = 1000;  // axes are scaled to -1000..1000
constexpr int JoystickDeadZone = 50; // per cent of the range around the centre that reads as centre

// A raw SDL axis value (-32768..32767) scaled to -JoystickRange..JoystickRange, with the dead
// zone around the centre reading 0 and the rest stretched over the whole range.
int ScaleAxis(int raw);

// One pad as last read: its directions (scaled axes, the cross folded in) and its held buttons,
// bit n for button n (the game controller's numbering: A 0, B 1, X 2, Y 3, Back 4, Guide 5,
// Start 6, ...).
struct PadReading {
    int x = 0, y = 0;
    uint32_t buttons = 0;
};

class SdlJoystick {
  public:
    // `mappingFile`: extra mappings in SDL's text format, if the file exists. One that cannot be
    // read or holds no mapping is reported in MappingProblem and otherwise ignored.
    explicit SdlJoystick(const std::string& mappingFile = {});
    ~SdlJoystick();
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    // Picks up and drops pads and reads every connected one. One thread at a time.
    void Update();
    int Count() const { return static_cast<int>(pads_.size()); }
    // The n-th connected pad as last read; nothing held when there is none.
    PadReading Read(int n) const;
    std::string Name(int n) const;
    const std::string& MappingProblem() const { return mappingProblem_; }
    int MappingsAdded() const { return mappingsAdded_; }

  private:
    struct Pad {
        _SDL_GameController* controller; // null: read raw
        _SDL_Joystick* joystick;
        int32_t id;
        PadReading reading;
    };
    void Notice();

    bool started_ = false;
    std::vector<Pad> pads_;
    std::string mappingProblem_;
    int mappingsAdded_ = 0;
};

} // namespace tessel
