// The configuration dialog (TForm2): the save-state directory, the sound output format, each
// player's input source and the recent ROM and directory lists, kept in the per-user settings
// store. Every change takes effect at once; the settings are read at creation and written back
// when the dialog is destroyed at program end.
#pragma once
#include <QDialog>
#include <QString>
#include <array>

class QComboBox;
class QLineEdit;

namespace tessel {

class TForm1;

#ifdef Q_OS_WIN
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

constexpr int RecentCount = 4;
using RecentList = std::array<QString, RecentCount>; // most recent first; empty = free

// Puts `name` at the top of `list` (names compared without regard to ASCII letter case) and
// answers whether the list changed.
bool AddRecent(const QString& name, RecentList& list);

// Where save states go when nothing is stored (created if missing).
QString DefaultStateDir();

class TForm2 final : public QDialog {
  public:
    explicit TForm2(TForm1& main);
    ~TForm2() override;
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    void AddRecentDir(const QString& name);
    void AddRecentRom(const QString& name);

    QLineEdit* SSDir = nullptr;
    QComboBox* cbSoundFormat = nullptr;
    QComboBox* Player1 = nullptr;
    QComboBox* Player2 = nullptr;
    RecentList RecentDirs, RecentRoms;
    int SoundFormatIndex = 0;

  private:
    void BuildControls();
    void FormCreate();
    void FormDestroy();
    void ApplySoundFormat();
    void RefreshRecentMenu();
    void cbSoundFormatChange(int index);

    TForm1& main_;
};

} // namespace tessel
