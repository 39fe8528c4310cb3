// The configuration dialog (TForm2): the save-state directory, the sound output format and each
// player's input source. It edits the settings object it is given; every change takes effect at
// once.
#pragma once
#include "hosts/qt/Settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tessel {

class SoundDevice;

class TForm2 final : public QDialog {
  public:
    TForm2(QWidget* parent, Settings& settings, SoundDevice& sound);
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    QLineEdit* SSDir = nullptr;
    QComboBox* cbSoundFormat = nullptr;
    QComboBox* Player1 = nullptr;
    QComboBox* Player2 = nullptr;

  private:
    void BuildControls();
    void FormCreate();
    void cbSoundFormatChange(int index);

    Settings& settings_;
    SoundDevice& sound_;
};

// Sets the sound device's output format to the settings' one; a format it refuses leaves the
// output as it was.
void ApplySoundFormat(const Settings& settings, SoundDevice& sound);

} // namespace tessel
