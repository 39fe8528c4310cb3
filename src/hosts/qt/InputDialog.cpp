#include "hosts/qt/InputDialog.h"

#include "hosts/qt/Input.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessel {

namespace {
const char* const PadButtonCaptions[PadButtonCount] = {"I", "II", "Select", "Run"};
// The game controller's buttons in its own numbering.
const char* const GamePadButtonNames[GamePadButtonLimit] = {"A",
                                                            "B",
                                                            "X",
                                                            "Y",
                                                            "Back",
                                                            "Guide",
                                                            "Start",
                                                            "Left stick",
                                                            "Right stick",
                                                            "Left shoulder",
                                                            "Right shoulder",
                                                            "Cross up",
                                                            "Cross down",
                                                            "Cross left",
                                                            "Cross right",
                                                            "Misc",
                                                            "Paddle 1",
                                                            "Paddle 2",
                                                            "Paddle 3",
                                                            "Paddle 4",
                                                            "Touch pad"};
const char* const TurboItems[] = {"Off", "Slow", "Fast"};
} // namespace

KeyButton::KeyButton(std::vector<int>& keys) : keys_(keys) {
    connect(this, &QPushButton::clicked, this, [this] {
        waiting_ = true;
        setText("press a key");
    });
    Show();
}

void KeyButton::Show() {
    QStringList names;
    for (int key : keys_)
        names << KeyName(key);
    setText(names.isEmpty() ? "-" : names.join(", "));
}

// While waiting, every key is taken here, Tab and Enter too.
bool KeyButton::event(QEvent* event) {
    if (!waiting_ || event->type() != QEvent::KeyPress) return QPushButton::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
        key->key() == Qt::Key_Meta)
        return true; // modifiers alone are no pad keys
    waiting_ = false;
    if (key->key() == Qt::Key_Backspace) {
        keys_.clear();
    } else if (key->key() != Qt::Key_Escape) {
        keys_ = {key->key() | (key->modifiers() & Qt::KeypadModifier ? KeypadFlag : 0)};
    }
    Show();
    if (changed) changed();
    return true;
}

void KeyButton::focusOutEvent(QFocusEvent* event) {
    waiting_ = false;
    Show();
    QPushButton::focusOutEvent(event);
}

TInputDialog::TInputDialog(QWidget* parent, Settings& settings, TDXInput& input)
    : QDialog(parent), settings_(settings), input_(input) {
    setWindowTitle("Input");
    input_.Pads().Update(); // the pads connected now, by name
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget;
    for (int p = 0; p < 2; ++p)
        tabs->addTab(BuildPlayer(p), QString("Player %1").arg(p + 1));
    layout->addWidget(tabs);
    layout->addWidget(new QLabel("Click a key's button, then press the new key (Backspace: none)."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QWidget* TInputDialog::BuildPlayer(int player) {
    PlayerSettings& settings = settings_.players[player];
    PlayerControls& controls = players[player];
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);

    auto* keys = new QGroupBox("Keys");
    auto* keyForm = new QFormLayout(keys);
    for (int c = 0; c < KeyControlCount; ++c) {
        controls.keys[c] = new KeyButton(settings.keys[c]);
        controls.keys[c]->changed = [this] { Changed(); };
        keyForm->addRow(ControlCaption(static_cast<KeyControl>(c)), controls.keys[c]);
    }
    columns->addWidget(keys);

    auto* pad = new QGroupBox("Game pad");
    auto* padForm = new QFormLayout(pad);
    controls.pad = new QComboBox;
    const SdlJoystick& pads = input_.Pads();
    for (int n = 0; n < PadChoiceCount; ++n) {
        QString name = n < pads.Count() ? QString::fromStdString(pads.Name(n)) : QString("not connected");
        controls.pad->addItem(QString("Pad %1: %2").arg(n + 1).arg(name));
    }
    padForm->addRow("Pad", controls.pad);
    for (int b = 0; b < PadButtonCount; ++b) {
        controls.padButtons[b] = new QComboBox;
        controls.padButtons[b]->addItem("none");
        for (const char* name : GamePadButtonNames)
            controls.padButtons[b]->addItem(name);
        padForm->addRow(PadButtonCaptions[b], controls.padButtons[b]);
    }
    for (int b = 0; b < 2; ++b) {
        controls.turbo[b] = new QComboBox;
        for (const char* item : TurboItems)
            controls.turbo[b]->addItem(item);
        padForm->addRow(b ? "Turbo II" : "Turbo I", controls.turbo[b]);
    }
    auto* defaults = new QPushButton("Defaults");
    padForm->addRow(defaults);
    columns->addWidget(pad);

    ShowPlayer(player);
    connect(controls.pad, &QComboBox::activated, this, [this, &settings](int index) {
        settings.pad = index;
        Changed();
    });
    for (int b = 0; b < PadButtonCount; ++b)
        connect(controls.padButtons[b], &QComboBox::activated, this, [this, &settings, b](int index) {
            settings.padButtons[b] = index - 1; // "none" is -1
            Changed();
        });
    for (int b = 0; b < 2; ++b)
        connect(controls.turbo[b], &QComboBox::activated, this, [this, &settings, b](int index) {
            settings.turbo[b] = static_cast<Turbo>(index);
            Changed();
        });
    connect(defaults, &QPushButton::clicked, this, [this, player] {
        PlayerSettings defaults = DefaultSettings().players[player];
        defaults.source = settings_.players[player].source; // set in the configuration dialog
        settings_.players[player] = defaults;
        ShowPlayer(player);
        Changed();
    });
    return page;
}

void TInputDialog::ShowPlayer(int player) {
    const PlayerSettings& settings = settings_.players[player];
    PlayerControls& controls = players[player];
    for (KeyButton* button : controls.keys)
        button->Show();
    controls.pad->setCurrentIndex(settings.pad);
    for (int b = 0; b < PadButtonCount; ++b)
        controls.padButtons[b]->setCurrentIndex(settings.padButtons[b] + 1);
    for (int b = 0; b < 2; ++b)
        controls.turbo[b]->setCurrentIndex(static_cast<int>(settings.turbo[b]));
}

void TInputDialog::Changed() {
    input_.Configure(settings_);
}

} // namespace tessel
