#include "hosts/qt/Input.h"

#include <QDir>
#include <QKeySequence>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>

namespace tessel {

// The default keys are given as the toolkit's key codes.
static_assert(KeypadFlag == Qt::KeypadModifier);

namespace {

// Where a user's own pad mappings go: beside the settings.
std::string MappingFile() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QFile::encodeName(QDir(dir).filePath("gamecontrollerdb.txt")).toStdString();
}
} // namespace

const char* ControlCaption(KeyControl control) {
    static const char* const Captions[KeyControlCount] = {
        "Up", "Down", "Left", "Right", "I", "II", "Select", "Run", "Turbo I switch", "Turbo II switch"};
    return Captions[control];
}

uint64_t ControlStates(KeyControl control) {
    switch (control) {
    case KeyUp: return InputUp;
    case KeyDown: return InputDown;
    case KeyLeft: return InputLeft;
    case KeyRight: return InputRight;
    case KeyI: return InputButton(1);
    case KeyII: return InputButton(2);
    case KeyRun: return InputButton(3);
    case KeySelect: return InputButton(4);
    default: return 0;
    }
}

uint64_t PadStates(const PadReading& reading, const std::array<int, PadButtonCount>& assigned) {
    uint64_t states = 0;
    if (reading.x < 0) states |= InputLeft;
    if (reading.x > 0) states |= InputRight;
    if (reading.y < 0) states |= InputUp;
    if (reading.y > 0) states |= InputDown;
    static constexpr KeyControl Controls[PadButtonCount] = {KeyI, KeyII, KeySelect, KeyRun};
    for (int b = 0; b < PadButtonCount; ++b)
        if (assigned[b] >= 0 && assigned[b] < 32 && (reading.buttons >> assigned[b] & 1))
            states |= ControlStates(Controls[b]);
    return states;
}

QString KeyName(int key) {
    int modifiers = key & KeypadFlag ? int(Qt::KeypadModifier) : 0;
    return QKeySequence(QKeyCombination::fromCombined((key & ~KeypadFlag) | modifiers))
        .toString(QKeySequence::NativeText);
}

QString ControlsText(const Settings& settings) {
    QStringList lines;
    for (int p = 0; p < 2; ++p) {
        lines << QString("Player %1").arg(p + 1);
        for (int c = 0; c < KeyControlCount; ++c) {
            QStringList keys;
            for (int key : settings.players[p].keys[c])
                keys << KeyName(key);
            lines << QString("    %1: %2")
                         .arg(ControlCaption(static_cast<KeyControl>(c)),
                              keys.isEmpty() ? "-" : keys.join(", "));
        }
    }
    lines << ""
          << "Digits 0-9 choose the save slot, F2 saves and F3 loads it; Alt+Enter switches full screen;"
          << "Escape leaves full screen, or quits; Alt or F10 opens the menus.";
    return lines.join('\n');
}

Turbo NextTurbo(Turbo turbo) {
    return turbo == Turbo::Off ? Turbo::Slow : turbo == Turbo::Slow ? Turbo::Fast : Turbo::Off;
}

bool TurboButton::Pressed(bool held, Turbo turbo) {
    if (!held) {
        heldFrames_ = 0;
        return false;
    }
    uint32_t period = turbo == Turbo::Fast ? 2 : 4;
    bool pressed = turbo == Turbo::Off || heldFrames_ % period < period / 2;
    ++heldFrames_;
    return pressed;
}

TDXInput::TDXInput() : pads_(MappingFile()) {
    if (!pads_.MappingProblem().empty())
        std::fprintf(stderr, "tessel: pad mappings %s\n", pads_.MappingProblem().c_str());
}

void TDXInput::Configure(const Settings& settings) {
    for (int p = 0; p < 2; ++p) {
        bound_[p].clear();
        for (int c = 0; c < KeyControlCount; ++c)
            for (int key : settings.players[p].keys[c])
                bound_[p][key] |= ControlStates(static_cast<KeyControl>(c));
    }
    for (auto& [key, states] : held_) // keys held on: what they press now
        states = {Bound(0, key), Bound(1, key)};
    Publish();
    std::lock_guard<std::mutex> hold(configuration_);
    for (int p = 0; p < 2; ++p) {
        pad_[p] = settings.players[p].pad;
        assigned_[p] = settings.players[p].padButtons;
        turbo_[p] = settings.players[p].turbo;
    }
}

// The keypad's cursor keys and Enter mean what the others do, unless bound themselves.
uint64_t TDXInput::Bound(int player, int key) const {
    auto found = bound_[player].find(key);
    if (found == bound_[player].end()) found = bound_[player].find(key & ~KeypadFlag);
    return found == bound_[player].end() ? 0 : found->second;
}

void TDXInput::KeyDown(int key) {
    if (!active_) return;
    std::array<uint64_t, 2> states = {Bound(0, key), Bound(1, key)};
    if (!states[0] && !states[1]) return;
    held_[key] = states;
    Publish();
}

void TDXInput::KeyUp(int key) {
    if (held_.erase(key)) Publish();
}

void TDXInput::SetActive(bool active) {
    active_ = active;
    if (active) return;
    // Keys let go while another window has the focus never send their release here.
    held_.clear();
    Publish();
}

void TDXInput::Publish() {
    std::array<uint64_t, 2> states{};
    for (const auto& [key, bits] : held_)
        for (int p = 0; p < 2; ++p)
            states[p] |= bits[p];
    for (int p = 0; p < 2; ++p)
        keys_[p] = states[p];
}

void TDXInput::Update() {
    bool active = active_;
    if (active) pads_.Update();
    std::lock_guard<std::mutex> hold(configuration_);
    for (int p = 0; p < 2; ++p) {
        keyboard_[p] = keys_[p];
        joystick_[p] = active ? PadStates(pads_.Read(pad_[p]), assigned_[p]) : 0;
        for (int b = 0; b < 2; ++b) {
            uint64_t button = InputButton(b + 1);
            bool held = (keyboard_[p] | joystick_[p]) & button;
            if (turboButtons_[p][b].Pressed(held, turbo_[p][b])) continue;
            keyboard_[p] &= ~button;
            joystick_[p] &= ~button;
        }
    }
}

} // namespace tessel
