#include "hosts/qt/Settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <type_traits>

namespace tessel {

namespace {
// The toolkit's key codes for the default keys (the window checks them against its own names).
enum DefaultKey : int {
    KeySpace = 0x20,
    KeyC = 0x43,
    KeyH = 0x48,
    KeyJ = 0x4A,
    KeyK = 0x4B,
    KeyL = 0x4C,
    KeyV = 0x56,
    KeyX = 0x58,
    KeyZ = 0x5A,
    KeyReturn = 0x01000004,
    KeyEnter = 0x01000005,
    KeyCursorLeft = 0x01000012,
    KeyCursorUp = 0x01000013,
    KeyCursorRight = 0x01000014,
    KeyCursorDown = 0x01000015,
    KeyDigit2 = 0x32,
    KeyDigit4 = 0x34,
    KeyDigit6 = 0x36,
    KeyDigit8 = 0x38,
};

// Game controller buttons: A 0, B 1, Back 4, Start 6.
constexpr std::array<int, PadButtonCount> DefaultPadButtons = {1, 0, 4, 6};

const char* const KeyControlNames[KeyControlCount] = {"Up", "Down",   "Left", "Right",  "I",
                                                      "II", "Select", "Run",  "TurboI", "TurboII"};
const char* const PadButtonNames[PadButtonCount] = {"I", "II", "Select", "Run"};
const char* const TurboNames[] = {"off", "slow", "fast"};
const char* const ScalingNames[] = {"whole", "fit"};
const char* const ShapeNames[] = {"television", "square"};
const char* const OverscanNames[] = {"shown", "cropped"};
const char* const ScanlinesNames[] = {"off", "25%", "50%"};
const char* const SwitchNames[] = {"off", "on"};
const char* const FastForwardNames[] = {"unlimited", "2x", "3x", "4x"};
const char* const FastSoundNames[] = {"sped-up", "muted"};
const char* const RegionNames[] = {"auto", "pce", "tg16"};

// Names are built by appending: g++ 12 warns falsely about a literal + std::string.
std::string Numbered(const char* name, int n) {
    std::string text(name);
    text += std::to_string(n);
    return text;
}

std::string PlayerKey(int player, const char* what, const char* control = "") {
    std::string text = Numbered("P", player + 1);
    text.append(what).append(control);
    return text;
}

// A whole decimal number and nothing else, within [low, high].
std::optional<int> ParseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// Numbers separated by single spaces; an empty text is an empty list.
std::optional<std::vector<int>> ParseNumbers(const std::string& text, int low, int high) {
    std::vector<int> numbers;
    if (text.empty()) return numbers;
    for (size_t start = 0;;) {
        size_t space = std::min(text.find(' ', start), text.size());
        std::optional<int> number = ParseNumber(text.substr(start, space - start), low, high);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (space == text.size()) return numbers;
        start = space + 1;
    }
}

std::string FormatNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) {
        if (!text.empty()) text += ' ';
        text += std::to_string(n);
    }
    return text;
}

// How each kind of value is written as text and read back; Parse answers nothing for a text
// that is no such value.
struct Text {
    std::optional<std::string> Parse(const std::string& text) const { return text; }
    std::string Format(const std::string& value) const { return value; }
};

struct Number {
    int low, high;
    std::optional<int> Parse(const std::string& text) const { return ParseNumber(text, low, high); }
    std::string Format(int value) const { return std::to_string(value); }
};

struct Keys {
    std::optional<std::vector<int>> Parse(const std::string& text) const {
        return ParseNumbers(text, 1, 0x7FFFFFFF);
    }
    std::string Format(const std::vector<int>& keys) const { return FormatNumbers(keys); }
};

// One of a list of words, stored as its position in the list.
template <size_t N> struct Word {
    explicit Word(const char* const (&list)[N]) : words(list) {}
    const char* const (&words)[N];
    std::optional<int> Parse(const std::string& text) const {
        for (size_t i = 0; i < N; ++i)
            if (text == words[i]) return static_cast<int>(i);
        return std::nullopt;
    }
    template <typename T> std::string Format(T value) const { return words[static_cast<int>(value)]; }
};

// "x y width height"; empty while none is known.
struct Placement {
    std::optional<WindowPlacement> Parse(const std::string& text) const {
        if (text.empty()) return WindowPlacement{};
        std::optional<std::vector<int>> numbers = ParseNumbers(text, -100000, 100000);
        if (!numbers || numbers->size() != 4) return std::nullopt;
        WindowPlacement placement{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
        if (placement.width < 1 || placement.height < 1) return std::nullopt;
        return placement;
    }
    std::string Format(const WindowPlacement& w) const {
        return w.width > 0 ? FormatNumbers({w.x, w.y, w.width, w.height}) : std::string();
    }
};

// Every stored value once: its name, its place in the settings and how it is written.
template <typename S, typename Visit> void EachValue(S& settings, Visit&& visit) {
    visit("SaveStateDir", settings.saveStateDir, Text{});
    visit("SoundFormat", settings.soundFormat, Number{0, 11});
    for (int n = 0; n < RecentCount; ++n) {
        visit(Numbered("LastDir", n + 1), settings.recentDirs[n], Text{});
        visit(Numbered("LastRom", n + 1), settings.recentRoms[n], Text{});
    }
    for (int p = 0; p < 2; ++p) {
        auto& player = settings.players[p];
        visit(Numbered("InputP", p + 1), player.source, Number{0, 2});
        for (int c = 0; c < KeyControlCount; ++c)
            visit(PlayerKey(p, "Key", KeyControlNames[c]), player.keys[c], Keys{});
        visit(PlayerKey(p, "Pad"), player.pad, Number{0, PadChoiceCount - 1});
        for (int b = 0; b < PadButtonCount; ++b)
            visit(PlayerKey(p, "PadButton", PadButtonNames[b]), player.padButtons[b],
                  Number{-1, GamePadButtonLimit - 1});
        visit(PlayerKey(p, "TurboI"), player.turbo[0], Word{TurboNames});
        visit(PlayerKey(p, "TurboII"), player.turbo[1], Word{TurboNames});
    }
    visit("WindowPlacement", settings.window, Placement{});
    visit("Scaling", settings.scaling, Word{ScalingNames});
    visit("Shape", settings.shape, Word{ShapeNames});
    visit("Overscan", settings.cropOverscan, Word{OverscanNames});
    visit("Scanlines", settings.scanlines, Word{ScanlinesNames});
    visit("StopOnUndefinedOpcode", settings.stopOnUndefined, Word{SwitchNames});
    visit("FastForward", settings.fastForward, Word{FastForwardNames});
    visit("FastForwardSound", settings.fastForwardMuted, Word{FastSoundNames});
    visit("Rewind", settings.rewind, Word{SwitchNames});
    visit("RewindMegabytes", settings.rewindMegabytes, Number{1, 1024});
    visit("RunAhead", settings.runAhead, Number{0, RunAheadMax});
    visit("Region", settings.region, Word{RegionNames});
}
} // namespace

bool AddRecent(const std::string& name, RecentList& list) {
    if (list[0] == name) return false;
    auto found = std::find(list.begin() + 1, list.end(), name);
    auto last = found == list.end() ? list.end() - 1 : found; // overwritten: the match, else the oldest
    std::move_backward(list.begin(), last, last + 1);
    list[0] = name;
    return true;
}

Settings DefaultSettings() {
    Settings settings;
    PlayerSettings player;
    player.keys = {{
        {KeyK, KeyCursorUp, KeyDigit8 | KeypadFlag},
        {KeyJ, KeyCursorDown, KeyDigit2 | KeypadFlag},
        {KeyH, KeyCursorLeft, KeyDigit4 | KeypadFlag},
        {KeyL, KeyCursorRight, KeyDigit6 | KeypadFlag},
        {KeyZ, KeySpace},
        {KeyX, KeyReturn, KeyEnter},
        {KeyV},
        {KeyC},
        {},
        {},
    }};
    player.padButtons = DefaultPadButtons;
    settings.players = {player, player};
    settings.players[0].source = 2; // keyboard and the first pad together
    settings.players[1].source = 0;
    settings.players[1].pad = 1;
    return settings;
}

// A value that is absent keeps its default; one that does not parse keeps it and is named.
Settings ParseSettings(const StoredValues& stored, std::vector<std::string>* problems) {
    Settings settings = DefaultSettings();
    EachValue(settings, [&](const std::string& name, auto& value, const auto& codec) {
        auto found = stored.find(name);
        if (found == stored.end()) return;
        auto parsed = codec.Parse(found->second);
        if (parsed)
            value = static_cast<std::remove_reference_t<decltype(value)>>(*parsed);
        else if (problems)
            problems->push_back(name + " = \"" + found->second + "\" is not valid; the default is used");
    });
    return settings;
}

StoredValues FormatSettings(const Settings& settings) {
    StoredValues stored;
    EachValue(settings, [&](const std::string& name, auto& value, const auto& codec) {
        stored[name] = codec.Format(value);
    });
    return stored;
}

} // namespace tessel
