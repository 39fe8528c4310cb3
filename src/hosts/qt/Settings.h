// The user's settings: what the configuration dialog, the View menu and the Input dialog set,
// the two recent lists and the window's placement. Reading them from the stored text values is
// a plain function with no toolkit in it, so that any stored text can be tried on it: a value
// that is absent or does not parse takes its default and is reported, never used as it stands.
#pragma once
#include "emulation/PCE.h"
#include "emulation/RunAhead.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessel {

constexpr int RecentCount = 4;
using RecentList = std::array<std::string, RecentCount>; // most recent first; empty = free

// Puts `name` at the top of `list` (names compared exactly, as the file system does) and answers
// whether the list changed.
bool AddRecent(const std::string& name, RecentList& list);

// What a player's keys press: the pad's eight controls, then the two turbo switches.
enum KeyControl {
    KeyUp,
    KeyDown,
    KeyLeft,
    KeyRight,
    KeyI,
    KeyII,
    KeySelect,
    KeyRun,
    KeyTurboI,
    KeyTurboII,
    KeyControlCount
};
// The pad's buttons that a game pad's buttons can be assigned to (its cross and left stick always
// give the directions).
enum PadButton { PadI, PadII, PadSelect, PadRun, PadButtonCount };
constexpr int GamePadButtonLimit = 21; // game pad buttons are numbered 0-20; -1 = none
constexpr int PadChoiceCount = 4;      // a player can use any of the first four pads connected

// A key as the window's key events name it: the toolkit's key code, with KeypadFlag added for
// the numeric keypad's keys.
constexpr int KeypadFlag = 0x20000000;

enum class Turbo : uint8_t { Off, Slow, Fast };
enum class Scaling : uint8_t { Whole, Fit }; // whole factors only, or as large as fits
enum class Shape : uint8_t { Television, Square };
// The last output row of each console line darkened by a quarter or a half, at whole factors of 2
// or more.
enum class Scanlines : uint8_t { Off, Quarter, Half };

struct PlayerSettings {
    uint8_t source = 0;                                   // 0 keyboard, 1 game pad, 2 both
    std::array<std::vector<int>, KeyControlCount> keys{}; // each control's keys
    int pad = 0;                                          // which connected game pad, from 0
    std::array<int, PadButtonCount> padButtons{};         // game pad button numbers, -1 none
    std::array<Turbo, 2> turbo{Turbo::Off, Turbo::Off};   // buttons I and II
};

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0; // width 0: none stored yet
};

struct Settings {
    std::string saveStateDir; // empty: the default state directory
    int soundFormat = 11;     // index into SoundFormats
    std::array<PlayerSettings, 2> players;
    RecentList recentDirs, recentRoms;
    WindowPlacement window;
    Scaling scaling = Scaling::Whole;
    Shape shape = Shape::Television;
    bool cropOverscan = false;
    Scanlines scanlines = Scanlines::Off;
    bool stopOnUndefined = false;  // the processor stops at an undefined opcode
    uint8_t fastForward = 0;       // while Tab is held: 0 as fast as it goes, 1-3 two to four times
    bool fastForwardMuted = false; // its sound muted (otherwise sped up, at 2x-4x)
    bool rewind = true;            // the last frames kept in memory, for Backspace
    int rewindMegabytes = 128;     // the most memory they take
    int runAhead = 0;              // frames the picture shown runs ahead, 0-RunAheadMax
    Region region = Region::Auto;  // the console the game is played in
};

// The game's speed a fast-forward setting gives: 2-4 times normal, or 0 for unlimited.
constexpr int32_t FastForwardSpeed(uint8_t fastForward) {
    return fastForward ? fastForward + 1 : 0;
}

Settings DefaultSettings();

// Stored values by name, each as text.
using StoredValues = std::map<std::string, std::string>;

// The settings the stored values give. Each value that is absent takes its default; each one
// that does not parse takes its default too and is named in `problems` (when given).
Settings ParseSettings(const StoredValues& stored, std::vector<std::string>* problems = nullptr);
// Every value, as ParseSettings reads it back.
StoredValues FormatSettings(const Settings& settings);

} // namespace tessel
