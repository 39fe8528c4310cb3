#include "ui/Input.h"

#include <Qt>

namespace tessel {

uint64_t KeyStates(int qtKey, bool keypad) {
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_8: return InputUp;
        case Qt::Key_2: return InputDown;
        case Qt::Key_4: return InputLeft;
        case Qt::Key_6: return InputRight;
        default: break; // the keypad's cursor keys and Enter mean what the others do
        }
    }
    switch (qtKey) {
    case Qt::Key_K:
    case Qt::Key_Up: return InputUp;
    case Qt::Key_J:
    case Qt::Key_Down: return InputDown;
    case Qt::Key_H:
    case Qt::Key_Left: return InputLeft;
    case Qt::Key_L:
    case Qt::Key_Right: return InputRight;
    case Qt::Key_Z:
    case Qt::Key_Space: return InputButton(1);
    case Qt::Key_X:
    case Qt::Key_Return:
    case Qt::Key_Enter: return InputButton(2);
    case Qt::Key_C: return InputButton(3); // Run: without it a keyboard player cannot start a game
    case Qt::Key_V: return InputButton(4); // Select
    case Qt::Key_F2: return InputButton(9);
    default: return 0;
    }
}

namespace {
int HeldKey(int qtKey, bool keypad) {
    return keypad ? -qtKey : qtKey;
}
} // namespace

void TDXInput::KeyDown(int qtKey, bool keypad) {
    uint64_t states = KeyStates(qtKey, keypad);
    if (!states || !active_) return;
    held_[HeldKey(qtKey, keypad)] = states;
    Publish();
}

void TDXInput::KeyUp(int qtKey, bool keypad) {
    if (held_.erase(HeldKey(qtKey, keypad))) Publish();
}

void TDXInput::SetActive(bool active) {
    active_ = active;
    if (active) return;
    // Keys let go while another window has the focus never send their release here.
    held_.clear();
    Publish();
}

void TDXInput::Publish() {
    uint64_t states = 0;
    for (const auto& [key, bits] : held_)
        states |= bits;
    keys_ = states;
}

void TDXInput::Update() {
    keyboard_ = keys_;
    joystick_ = active_ ? stick_.Read() : 0;
}

} // namespace tessel
