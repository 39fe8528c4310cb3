#include "hosts/qt/Config.h"

#include "hosts/qt/SettingsStore.h"
#include "io/IO_Joystick.h"
#include "platform/Platform.h"
#include "platform/SoundFormats.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tessel {

namespace {
const char* const PlayerItems[] = {"Keyboard", "Joystick", "Both"};
} // namespace

void ApplySoundFormat(const Settings& settings, SoundDevice& sound) {
    const SoundFormat& format = SoundFormatAt(settings.soundFormat);
    sound.SetFormat(format.rate, format.bits, format.channels);
}

TForm2::TForm2(QWidget* parent, Settings& settings, SoundDevice& sound)
    : QDialog(parent), settings_(settings), sound_(sound) {
    setWindowTitle("Config");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
    FormCreate();
}

// The controls' order and rows of the original layout; a grid sizes them to the font in use.
void TForm2::BuildControls() {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SSDir = new QLineEdit;
    SSDir->setPlaceholderText(DefaultStateDir()); // empty: the default directory
    SSDir->setMinimumWidth(277);
    cbSoundFormat = new QComboBox;
    for (const SoundFormat& format : SoundFormats)
        cbSoundFormat->addItem(format.item);
    Player1 = new QComboBox;
    Player2 = new QComboBox;
    for (const char* item : PlayerItems) {
        Player1->addItem(item);
        Player2->addItem(item);
    }
    grid->addWidget(new QLabel("Save State Directory"), 0, 0);
    grid->addWidget(SSDir, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Sound"), 1, 0);
    grid->addWidget(cbSoundFormat, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Player 1"), 2, 0);
    grid->addWidget(Player1, 2, 1);
    grid->addWidget(new QLabel("Player 2"), 2, 2, Qt::AlignRight);
    grid->addWidget(Player2, 2, 3);
    // Escape closes the dialog from any control: QDialog's own behaviour.
}

void TForm2::FormCreate() {
    SSDir->setText(ToQString(settings_.saveStateDir));
    cbSoundFormat->setCurrentIndex(settings_.soundFormat);
    Player1->setCurrentIndex(settings_.players[0].source);
    Player2->setCurrentIndex(settings_.players[1].source);
    connect(SSDir, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.saveStateDir = FromQString(text); });
    connect(cbSoundFormat, &QComboBox::currentIndexChanged, this, &TForm2::cbSoundFormatChange);
    auto source = [this](int player) {
        return [this, player](int index) {
            settings_.players[player].source = static_cast<uint8_t>(index);
            InputSource[player] = static_cast<uint8_t>(index);
        };
    };
    connect(Player1, &QComboBox::currentIndexChanged, this, source(0));
    connect(Player2, &QComboBox::currentIndexChanged, this, source(1));
}

void TForm2::cbSoundFormatChange(int index) {
    // Without a sound device the choice is not taken: the stored format stays.
    if (!sound_.Initialised() || index == settings_.soundFormat) return;
    settings_.soundFormat = index;
    ApplySoundFormat(settings_, sound_);
}

} // namespace tessel
