#include "hosts/headless/ScriptedInput.h"

#include "emulation/BinaryFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace tessel {

namespace {
struct Name {
    const char* text;
    uint64_t state;
};
constexpr Name Names[] = {
    {"up", InputUp},       {"down", InputDown},    {"left", InputLeft},     {"right", InputRight},
    {"i", InputButton(1)}, {"ii", InputButton(2)}, {"run", InputButton(3)}, {"select", InputButton(4)},
};

bool ParseNumber(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    return failure == std::errc() && stop == end && value >= 0;
}

// bN: Button N, 1-32.
bool ParseButton(const std::string& word, uint64_t& state) {
    int64_t n = 0;
    if (word.size() < 2 || word[0] != 'b' || !ParseNumber(word.substr(1), n) || n < 1 || n > 32) return false;
    state = InputButton(static_cast<int>(n));
    return true;
}

bool ParseState(std::string word, uint64_t& state) {
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Name& name : Names)
        if (word == name.text) {
            state = name.state;
            return true;
        }
    return ParseButton(word, state);
}

// `# cheat CODE` into `cheats`; false with `error` set when the code is bad. Other comment
// lines add nothing.
bool ParseComment(const std::string& line, std::vector<TCheat>& cheats, std::string& error) {
    std::istringstream words(line.substr(line.find('#') + 1));
    std::string word, code;
    if (!(words >> word) || word != CheatScriptWord) return true;
    words >> code;
    std::optional<TCheat> cheat = CheatParse(code, error);
    if (!cheat) return false;
    cheats.push_back(*cheat);
    return true;
}

// One line into `steps`; false with `error` set when the line is bad. Blank lines add nothing.
bool ParseLine(std::string line, std::vector<ScriptedInput::Step>& steps, std::string& error) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) return true;
    ScriptedInput::Step step{0, {0, 0}};
    if (!ParseNumber(word, step.frame)) {
        error = "'" + word + "' is not a frame number";
        return false;
    }
    if (!steps.empty() && step.frame <= steps.back().frame) {
        error = "frame " + word + " does not come after frame " + std::to_string(steps.back().frame);
        return false;
    }
    while (words >> word) {
        // "1:" or "2:" in front names the one player whose pad holds the state.
        bool one = word.size() > 2 && (word[0] == '1' || word[0] == '2') && word[1] == ':';
        uint64_t state = 0;
        if (!ParseState(one ? word.substr(2) : word, state)) {
            error = "unknown input state '" + word + "'";
            return false;
        }
        if (!one || word[0] == '1') step.states[0] |= state;
        if (!one || word[0] == '2') step.states[1] |= state;
    }
    steps.push_back(step);
    return true;
}
} // namespace

// Only a regular file is read, and only as far as a script could sensibly go.
bool ScriptedInput::Load(const std::string& path, std::string& error) {
    std::string text;
    try {
        TBinaryFile file;
        file.OpenRead(path);
        uint64_t size = file.Size();
        if (size > MaxScriptBytes) {
            error = "the input script " + path + " is too large: " + std::to_string(size) + " bytes";
            return false;
        }
        text.resize(static_cast<size_t>(size));
        text.resize(static_cast<size_t>(file.Read(text.data(), static_cast<int32_t>(size))));
    } catch (const EBinaryFile& failure) {
        error = "cannot open the input script " + path + ": " + failure.Reason();
        return false;
    }
    return LoadText(text, path, error);
}

bool ScriptedInput::LoadText(const std::string& text, const std::string& name, std::string& error) {
    std::vector<Step> steps;
    std::vector<TCheat> cheats;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t");
        const bool comment = first != std::string::npos && line[first] == '#';
        if (!(comment ? ParseComment(line, cheats, error) : ParseLine(line, steps, error))) {
            error = name + " line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    steps_ = std::move(steps);
    cheats_ = std::move(cheats);
    next_ = 0;
    frame_ = 0;
    held_[0] = held_[1] = 0;
    return true;
}

void ScriptedInput::Update() {
    for (; next_ < steps_.size() && steps_[next_].frame <= frame_; ++next_)
        std::copy(std::begin(steps_[next_].states), std::end(steps_[next_].states), held_);
    ++frame_;
}

} // namespace tessel
