// The settings: defaults, every stored value read back, malformed files, the recent lists and
// the configuration dialog that edits them.
#include "Fixture.h"

#include "hosts/qt/SettingsStore.h"
#include "io/IO_Joystick.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <functional>

using namespace tessel;
using namespace tessel::test;

namespace {
QStringList VisibleRecentItems(const TForm1& window) {
    QStringList captions;
    for (const auto* items : {&window.RecentRomItems(), &window.RecentDirItems()})
        for (QAction* item : *items)
            if (item->isVisible()) captions << item->text();
    return captions;
}

QString Stored(const char* name) {
    return QSettings("PCE", "Tessel").value(name).toString();
}
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir settingsDir_;

  private slots:
    void initTestCase() { UseScratchSettings(settingsDir_); }
    void init() { ClearSettings(); }

    void firstRunShowsTheDefaults() {
        Forms forms;
        TForm2& config = *forms.form2;
        QCOMPARE(config.SSDir->text(), QString()); // empty: the default directory, shown greyed
        QCOMPARE(config.SSDir->placeholderText(), DefaultStateDir());
        QCOMPARE(config.cbSoundFormat->currentText(), QString("44100 x 16 x 2"));
        QCOMPARE(config.cbSoundFormat->count(), 12);
        QCOMPARE(config.Player1->currentText(), QString("Both"));
        QCOMPARE(config.Player2->currentText(), QString("Keyboard"));
        QCOMPARE(int(InputSource[0]), int(InputBoth));
        QCOMPARE(int(InputSource[1]), int(InputKeyboard));
        QCOMPARE(VisibleRecentItems(*forms.form1), QStringList());
        QVERIFY(!forms.form1->isVisible()); // shown by the program, not by its creation
        QVERIFY(forms.Start());
        QTRY_COMPARE(forms.form1->DXDraw->size(), QSize(585, 448)); // twice 256 x 224 at 8:7
    }

    // Each of the twelve values on its own: what the window shows for it, and that an orderly exit
    // writes it back unchanged.
    void everyOneOfTheTwelveValuesIsReadBack() {
        using Shown = std::function<QString(Forms&)>;
        auto item = [](bool dirs, int n) {
            return [=](Forms& forms) {
                QAction* action = (dirs ? forms.form1->RecentDirItems() : forms.form1->RecentRomItems())[n];
                return action->isVisible() ? action->text() : QString("hidden");
            };
        };
        struct Row {
            const char* name;
            const char* value;
            Shown shown;
            QString expected;
        };
        const Row rows[] = {
            {"SaveStateDir", "/states/here", [](Forms& f) { return f.form2->SSDir->text(); }, "/states/here"},
            {"SoundFormat", "6", [](Forms& f) { return f.form2->cbSoundFormat->currentText(); },
             "22050 x 16 x 1"},
            {"InputP1", "1", [](Forms& f) { return f.form2->Player1->currentText(); }, "Joystick"},
            {"InputP2", "2", [](Forms& f) { return f.form2->Player2->currentText(); }, "Both"},
            {"LastDir1", "/d1", item(true, 0), "/d1"},
            {"LastDir2", "/d2", item(true, 1), "/d2"},
            {"LastDir3", "/d3", item(true, 2), "/d3"},
            {"LastDir4", "/d&4", item(true, 3), "/d&&4"},
            {"LastRom1", "/r1.pce", item(false, 0), "/r1.pce"},
            {"LastRom2", "/r2.pce", item(false, 1), "/r2.pce"},
            {"LastRom3", "/r3.pce", item(false, 2), "/r3.pce"},
            {"LastRom4", "/R4.PCE", item(false, 3), "/R4.PCE"},
        };
        for (const Row& row : rows) {
            ClearSettings();
            QSettings("PCE", "Tessel").setValue(row.name, row.value);
            {
                Forms forms;
                QCOMPARE(row.shown(forms), row.expected);
            }
            QCOMPARE(Stored(row.name), QString(row.value));
        }
    }

    void anOrderlyExitStoresTheTwelveValues() {
        {
            Forms forms;
            forms.form2->SSDir->setText("/tmp/states");
            forms.form2->Player2->setCurrentIndex(InputBoth);
            forms.form1->AddRecentRom("/roms/a.pce");
            forms.form1->AddRecentDir("/roms");
        }
        QSettings store("PCE", "Tessel");
        for (const char* name :
             {"InputP1", "InputP2", "LastDir1", "LastDir2", "LastDir3", "LastDir4", "LastRom1", "LastRom2",
              "LastRom3", "LastRom4", "SaveStateDir", "SoundFormat"})
            QVERIFY2(store.contains(name), name);
        QCOMPARE(Stored("SaveStateDir"), QString("/tmp/states"));
        QCOMPARE(Stored("SoundFormat"), QString("11"));
        QCOMPARE(Stored("InputP1"), QString("2"));
        QCOMPARE(Stored("InputP2"), QString("2"));
        QCOMPARE(Stored("LastRom1"), QString("/roms/a.pce"));
        QCOMPARE(Stored("LastDir1"), QString("/roms"));
        QCOMPARE(Stored("LastRom2"), QString());
    }

    // A file with one bad line: every value, that one included, is its default.
    void malformedFilesGiveTheDefaults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("source 3") << QByteArray("[General]\nInputP1=3\n");
        QTest::newRow("source -1") << QByteArray("[General]\nInputP2=-1\n");
        QTest::newRow("source with text after it") << QByteArray("[General]\nInputP1=1x\n");
        QTest::newRow("source empty") << QByteArray("[General]\nInputP1=\n");
        QTest::newRow("source too big for 8 bits") << QByteArray("[General]\nInputP1=258\n");
        QTest::newRow("format 12") << QByteArray("[General]\nSoundFormat=12\n");
        QTest::newRow("format in hex") << QByteArray("[General]\nSoundFormat=0x5\n");
        QTest::newRow("format past 32 bits") << QByteArray("[General]\nSoundFormat=99999999999999999999\n");
        QTest::newRow("empty state directory") << QByteArray("[General]\nSaveStateDir=\n");
        QTest::newRow("key list with a word") << QByteArray("[General]\nP1KeyUp=75 up\n");
        QTest::newRow("key list with two spaces") << QByteArray("[General]\nP2KeyI=90  32\n");
        QTest::newRow("pad button 21") << QByteArray("[General]\nP1PadButtonRun=21\n");
        QTest::newRow("turbo word") << QByteArray("[General]\nP1TurboI=faster\n");
        QTest::newRow("placement of three numbers") << QByteArray("[General]\nWindowPlacement=1 2 3\n");
        QTest::newRow("placement of no size") << QByteArray("[General]\nWindowPlacement=1 2 0 5\n");
        QTest::newRow("scaling") << QByteArray("[General]\nScaling=huge\n");
        QTest::newRow("shape") << QByteArray("[General]\nShape=round\n");
        QTest::newRow("overscan") << QByteArray("[General]\nOverscan=1\n");
        QTest::newRow("scanlines 30%") << QByteArray("[General]\nScanlines=30%\n");
        QTest::newRow("fast-forward 5x") << QByteArray("[General]\nFastForward=5x\n");
        QTest::newRow("rewind memory 0") << QByteArray("[General]\nRewindMegabytes=0\n");
        QTest::newRow("rewind memory past the cap") << QByteArray("[General]\nRewindMegabytes=4096\n");
        QTest::newRow("run-ahead 5") << QByteArray("[General]\nRunAhead=5\n");
        QTest::newRow("run-ahead -1") << QByteArray("[General]\nRunAhead=-1\n");
        QTest::newRow("region word") << QByteArray("[General]\nRegion=japan\n");
        static const char binary[] = "\x7F"
                                     "ELF\x02\x01\x01\0\0\0=\xFF\xFE\n[[[\n";
        QTest::newRow("not a settings file") << QByteArray(binary, sizeof binary - 1);
        QTest::newRow("lines without values") << QByteArray("[General]\nInputP1\nSoundFormat\n=\n");
    }
    void malformedFilesGiveTheDefaults() {
        QFETCH(QByteArray, text);
        WriteSettingsFile(text);
        QCOMPARE(FormatSettings(LoadStoredSettings()), FormatSettings(DefaultSettings()));
        Forms forms;
        QCOMPARE(forms.form2->cbSoundFormat->currentIndex(), 11);
        QCOMPARE(int(InputSource[0]), int(InputBoth));
        QCOMPARE(int(InputSource[1]), int(InputKeyboard));
        QCOMPARE(forms.form1->StateFileName(), DefaultStateDir() + "/.0");
    }

    // The same parser takes good values as they are.
    void goodValuesAreTaken() {
        StoredValues stored = {{"InputP1", "0"},
                               {"SoundFormat", "3"},
                               {"P2KeyRun", "16777220 67"},
                               {"P1KeyTurboI", ""},
                               {"P2Pad", "3"},
                               {"P1PadButtonII", "-1"},
                               {"P2TurboII", "fast"},
                               {"Scaling", "fit"},
                               {"Shape", "square"},
                               {"Overscan", "cropped"},
                               {"WindowPlacement", "-20 30 640 480"}};
        std::vector<std::string> problems;
        Settings settings = ParseSettings(stored, &problems);
        QCOMPARE(problems.size(), size_t(0));
        QCOMPARE(int(settings.players[0].source), 0);
        QCOMPARE(settings.soundFormat, 3);
        QCOMPARE(settings.players[1].keys[KeyRun], (std::vector<int>{0x01000004, 0x43}));
        QVERIFY(settings.players[0].keys[KeyTurboI].empty());
        QCOMPARE(settings.players[1].pad, 3);
        QCOMPARE(settings.players[0].padButtons[PadII], -1);
        QVERIFY(settings.players[1].turbo[1] == Turbo::Fast);
        QVERIFY(settings.players[1].turbo[0] == Turbo::Off);
        QVERIFY(settings.scaling == Scaling::Fit);
        QVERIFY(settings.shape == Shape::Square);
        QVERIFY(settings.cropOverscan);
        QCOMPARE(settings.window.x, -20);
        QCOMPARE(settings.window.height, 480);
        // Writing them gives the same texts back.
        StoredValues written = FormatSettings(settings);
        for (const auto& [name, value] : stored)
            QCOMPARE(written.at(name), value);
        QCOMPARE(FormatSettings(ParseSettings(written)), written);
    }

    // Every value away from its default goes through the store and comes back.
    void everyValueSurvivesTheStore() {
        Settings settings = DefaultSettings();
        settings.saveStateDir = "/states, with a comma";
        settings.soundFormat = 4;
        settings.recentDirs = {"/a", "/b", "", "/d"};
        settings.recentRoms = {"/r/x.pce", "", "", ""};
        for (int p = 0; p < 2; ++p) {
            PlayerSettings& player = settings.players[p];
            player.source = static_cast<uint8_t>(p); // 0 and 1, not the defaults 2 and 0
            player.keys[KeyUp] = {Qt::Key_W + p};
            player.keys[KeyRun] = {};
            player.keys[KeyTurboII] = {Qt::Key_F5, Qt::Key_5 | KeypadFlag};
            player.pad = 3 - p;
            player.padButtons = {2, 3, -1, 9};
            player.turbo = {Turbo::Fast, p ? Turbo::Off : Turbo::Slow};
        }
        settings.window = {-10, 20, 900, 700};
        settings.scaling = Scaling::Fit;
        settings.shape = Shape::Square;
        settings.cropOverscan = true;
        settings.scanlines = Scanlines::Quarter;
        settings.stopOnUndefined = true;
        settings.fastForward = 2;
        settings.fastForwardMuted = true;
        settings.rewind = false;
        settings.rewindMegabytes = 64;
        settings.runAhead = 3;
        settings.region = Region::Tg16;
        StoreSettings(settings);
        StoredValues stored = FormatSettings(settings);
        QCOMPARE(size_t(QSettings("PCE", "Tessel").allKeys().size()), stored.size());
        QCOMPARE(FormatSettings(LoadStoredSettings()), stored);
        const StoredValues defaults = FormatSettings(DefaultSettings());
        for (const char* name : {"SaveStateDir",
                                 "SoundFormat",
                                 "LastDir1",
                                 "LastRom1",
                                 "InputP1",
                                 "InputP2",
                                 "P1KeyUp",
                                 "P2KeyRun",
                                 "P1KeyTurboII",
                                 "P1Pad",
                                 "P2Pad",
                                 "P1PadButtonI",
                                 "P2PadButtonSelect",
                                 "P1TurboI",
                                 "P1TurboII",
                                 "P2TurboI",
                                 "WindowPlacement",
                                 "Scaling",
                                 "Shape",
                                 "Overscan",
                                 "Scanlines",
                                 "StopOnUndefinedOpcode",
                                 "FastForward",
                                 "FastForwardSound",
                                 "Rewind",
                                 "RewindMegabytes",
                                 "RunAhead",
                                 "Region"})
            QVERIFY2(!defaults.count(name) || defaults.at(name) != stored.at(name), name); // not defaults
    }

    void eachBadValueIsNamedOnce() {
        StoredValues stored = {{"InputP1", "9"}, {"P1KeyUp", "x"}, {"Shape", ""}, {"SoundFormat", "11"}};
        std::vector<std::string> problems;
        Settings settings = ParseSettings(stored, &problems);
        QCOMPARE(problems.size(), size_t(3));
        QCOMPARE(QString::fromStdString(problems[0]),
                 QString("InputP1 = \"9\" is not valid; the default is used"));
        QCOMPARE(settings.players[0].keys[KeyUp], DefaultSettings().players[0].keys[KeyUp]);
    }

    void recentListsCompareNamesExactly() {
        Forms forms;
        TForm1& window = *forms.form1;
        for (const char* name : {"/a.pce", "/b.pce", "/c.pce", "/d.pce"})
            window.AddRecentRom(name);
        QCOMPARE(window.settings.recentRoms, (RecentList{"/d.pce", "/c.pce", "/b.pce", "/a.pce"}));
        window.AddRecentRom("/b.pce"); // third moves to the top, the fourth stays
        QCOMPARE(window.settings.recentRoms, (RecentList{"/b.pce", "/d.pce", "/c.pce", "/a.pce"}));
        window.AddRecentRom("/b.pce"); // already at the top
        QCOMPARE(window.settings.recentRoms, (RecentList{"/b.pce", "/d.pce", "/c.pce", "/a.pce"}));
        window.AddRecentRom("/B.PCE"); // another file where case counts
        QCOMPARE(window.settings.recentRoms, (RecentList{"/B.PCE", "/b.pce", "/d.pce", "/c.pce"}));
        QCOMPARE(window.RecentRomItems()[3]->text(), QString("/c.pce")); // R4
        QCOMPARE(window.RecentRomItems()[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        QVERIFY(!window.RecentDirItems()[0]->isVisible()); // D1: no directory yet
    }

    void escapeInTheDirectoryFieldCloses() {
        Forms forms;
        forms.form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(forms.form2.get()));
        QTest::keyClicks(forms.form2->SSDir, "/typed");
        QTest::keyClick(forms.form2->SSDir, Qt::Key_Escape);
        QVERIFY(!forms.form2->isVisible());
        QCOMPARE(forms.form1->settings.saveStateDir, std::string("/typed"));
        QCOMPARE(forms.form1->StateFileName(), QString("/typed/.0"));
    }

    void playerListsSetTheSources() {
        Forms forms;
        forms.form2->Player1->setCurrentIndex(InputKeyboard);
        forms.form2->Player2->setCurrentIndex(InputJoystick);
        QCOMPARE(int(InputSource[0]), int(InputKeyboard));
        QCOMPARE(int(InputSource[1]), int(InputJoystick));
        QCOMPARE(int(forms.form1->settings.players[1].source), int(InputJoystick));
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
