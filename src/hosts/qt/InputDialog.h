// The Input dialog: for each player the keys of each pad control, which game pad he uses and
// which of its buttons are I, II, Select and Run, and turbo for I and II. Every change takes
// effect at once, in the settings and in the input component.
#pragma once
#include "hosts/qt/Settings.h"

#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QTabWidget;

namespace tessel {

class TDXInput;

// A button showing a control's keys; clicked, it takes the next key pressed as the control's
// only key (Backspace: no key, Escape: as it was).
class KeyButton final : public QPushButton {
  public:
    explicit KeyButton(std::vector<int>& keys);
    std::function<void()> changed;
    void Show(); // the keys as they are now

  protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::vector<int>& keys_;
    bool waiting_ = false;
};

class TInputDialog final : public QDialog {
  public:
    TInputDialog(QWidget* parent, Settings& settings, TDXInput& input);

    struct PlayerControls {
        std::array<KeyButton*, KeyControlCount> keys{};
        QComboBox* pad = nullptr;
        std::array<QComboBox*, PadButtonCount> padButtons{};
        std::array<QComboBox*, 2> turbo{};
    };
    std::array<PlayerControls, 2> players;
    QTabWidget* tabs = nullptr;

  private:
    QWidget* BuildPlayer(int player);
    void ShowPlayer(int player);
    void Changed();

    Settings& settings_;
    TDXInput& input_;
};

} // namespace tessel
