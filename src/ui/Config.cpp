#include "ui/Config.h"

#include "io/IO_Joystick.h"
#include "platform/SoundFormats.h"
#include "ui/Main.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

namespace tessel {

namespace {
const char* const PlayerItems[] = {"Keyboard", "Joystick", "Both"};

// A stored decimal number, or `fallback` when the text is none.
int StoredNumber(const QSettings& store, const char* name, int fallback) {
    bool ok = false;
    int value = store.value(name).toString().toInt(&ok, 10);
    return ok ? value : fallback;
}

// Captions are shown exactly as written, so an ampersand in a path is no accelerator.
void ShowRecentItem(QAction* item, const QString& name) {
    item->setVisible(!name.isEmpty());
    QString caption = name;
    item->setText(caption.replace('&', "&&"));
}
} // namespace

bool AddRecent(const QString& name, RecentList& list) {
    auto same = [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; };
    if (same(list[0])) return false;
    int last = RecentCount - 1; // the entry that is overwritten: a match, else the oldest
    for (int i = 1; i < RecentCount; ++i)
        if (same(list[i])) {
            last = i;
            break;
        }
    for (int i = last; i > 0; --i)
        list[i] = list[i - 1];
    list[0] = name;
    return true;
}

QString DefaultStateDir() {
#ifdef Q_OS_WIN
    return "c:\\windows\\temp";
#else
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/states";
    QDir().mkpath(dir);
    return dir;
#endif
}

TForm2::TForm2(TForm1& main) : QDialog(&main), main_(main) {
    setWindowTitle("Config");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
    FormCreate();
}

TForm2::~TForm2() {
    FormDestroy();
}

// The controls' order and rows of the original layout; a grid sizes them to the font in use.
void TForm2::BuildControls() {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SSDir = new QLineEdit(DefaultStateDir());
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
    SoundFormatIndex = 0;
    RecentDirs = {};
    RecentRoms = {};
    InputSource[0] = InputJoystick;
    InputSource[1] = InputKeyboard;
    QSettings store("PCE", "Tessel");
    if (!store.allKeys().isEmpty()) {
        SSDir->setText(store.value("SaveStateDir").toString());
        // Text that is no number, or a format that is not in the list, keeps the default.
        int format = StoredNumber(store, "SoundFormat", SoundFormatIndex);
        if (format >= 0 && format < SoundFormatCount) SoundFormatIndex = format;
        InputSource[0] = static_cast<uint8_t>(StoredNumber(store, "InputP1", InputSource[0]));
        InputSource[1] = static_cast<uint8_t>(StoredNumber(store, "InputP2", InputSource[1]));
        for (int n = 1; n <= RecentCount; ++n) {
            RecentDirs[n - 1] = store.value(QString("LastDir%1").arg(n)).toString();
            RecentRoms[n - 1] = store.value(QString("LastRom%1").arg(n)).toString();
        }
    }
    cbSoundFormat->setCurrentIndex(SoundFormatIndex);
    ApplySoundFormat();
    RefreshRecentMenu();
    Player1->setCurrentIndex(InputSource[0]);
    Player2->setCurrentIndex(InputSource[1]);
    connect(cbSoundFormat, &QComboBox::currentIndexChanged, this, &TForm2::cbSoundFormatChange);
    connect(Player1, &QComboBox::currentIndexChanged, this, [](int index) { InputSource[0] = index; });
    connect(Player2, &QComboBox::currentIndexChanged, this, [](int index) { InputSource[1] = index; });
}

void TForm2::FormDestroy() {
    QSettings store("PCE", "Tessel");
    store.setValue("SaveStateDir", SSDir->text());
    store.setValue("SoundFormat", QString::number(SoundFormatIndex));
    for (int n = 1; n <= RecentCount; ++n) {
        store.setValue(QString("LastDir%1").arg(n), RecentDirs[n - 1]);
        store.setValue(QString("LastRom%1").arg(n), RecentRoms[n - 1]);
    }
    store.setValue("InputP1", QString::number(InputSource[0]));
    store.setValue("InputP2", QString::number(InputSource[1]));
}

void TForm2::AddRecentDir(const QString& name) {
    if (AddRecent(name, RecentDirs)) RefreshRecentMenu();
}

void TForm2::AddRecentRom(const QString& name) {
    if (AddRecent(name, RecentRoms)) RefreshRecentMenu();
}

void TForm2::ApplySoundFormat() {
    // A format the device refuses leaves the output as it was; nothing is shown.
    const SoundFormat& format = SoundFormatAt(SoundFormatIndex);
    main_.DXSound->SetFormat(format.rate, format.bits, format.channels);
}

void TForm2::RefreshRecentMenu() {
    QList<QAction*> items = main_.ROM1->actions();
    for (int n = 0; n < RecentCount; ++n) {
        ShowRecentItem(items[FirstRecentRomItem + n], RecentRoms[n]);
        ShowRecentItem(items[FirstRecentDirItem + n], RecentDirs[n]);
    }
}

void TForm2::cbSoundFormatChange(int index) {
    if (!main_.DXSound->Initialised() || index == SoundFormatIndex) return;
    SoundFormatIndex = index;
    ApplySoundFormat();
}

} // namespace tessel
