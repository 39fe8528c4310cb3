// The configuration dialog: defaults, the stored values, the recent lists.
#include "Fixture.h"

#include "io/IO_Joystick.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

using namespace tessel;
using namespace tessel::test;

namespace {
QStringList VisibleRecentItems(const TForm1& window) {
    QStringList captions;
    for (QAction* item : window.ROM1->actions())
        if (item->isVisible() && !item->isSeparator() && item != window.ROM1->actions()[0])
            captions << item->text();
    return captions;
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
        QCOMPARE(forms.form2->SSDir->text(), DefaultStateDir());
        QVERIFY(QFileInfo(DefaultStateDir()).isDir());
        QCOMPARE(forms.form2->cbSoundFormat->currentText(), QString("11025 x 8 x 1"));
        QCOMPARE(forms.form2->Player1->currentText(), QString("Joystick"));
        QCOMPARE(forms.form2->Player2->currentText(), QString("Keyboard"));
        QCOMPARE(forms.form2->cbSoundFormat->count(), 12);
        QCOMPARE(VisibleRecentItems(*forms.form1), QStringList());
    }

    void anOrderlyExitStoresTheTwelveValues() {
        {
            Forms forms;
            forms.form2->SSDir->setText("/tmp/states");
            forms.form2->Player2->setCurrentIndex(InputBoth);
            forms.form2->AddRecentRom("/roms/a.pce");
            forms.form2->AddRecentDir("/roms");
        }
        QSettings store("PCE", "Tessel");
        QStringList names = store.allKeys();
        names.sort();
        QCOMPARE(names, (QStringList{"InputP1", "InputP2", "LastDir1", "LastDir2", "LastDir3", "LastDir4",
                                     "LastRom1", "LastRom2", "LastRom3", "LastRom4", "SaveStateDir",
                                     "SoundFormat"}));
        QCOMPARE(store.value("SaveStateDir").toString(), QString("/tmp/states"));
        QCOMPARE(store.value("SoundFormat").toString(), QString("0"));
        QCOMPARE(store.value("InputP1").toString(), QString("1"));
        QCOMPARE(store.value("InputP2").toString(), QString("2"));
        QCOMPARE(store.value("LastRom1").toString(), QString("/roms/a.pce"));
        QCOMPARE(store.value("LastDir1").toString(), QString("/roms"));
        QCOMPARE(store.value("LastRom2").toString(), QString());
    }

    void storedValuesAreRead_data() {
        QTest::addColumn<QString>("soundFormat");
        QTest::addColumn<QString>("inputP1");
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<int>("player1");
        QTest::newRow("good") << "7"
                              << "2" << 7 << 2;
        QTest::newRow("not numbers") << "seven"
                                     << "x" << 0 << 1;
        QTest::newRow("format too high") << "12"
                                         << "" << 0 << 1;
        QTest::newRow("format negative") << "-1"
                                         << "0" << 0 << 0;
    }
    void storedValuesAreRead() {
        QFETCH(QString, soundFormat);
        QFETCH(QString, inputP1);
        {
            QSettings store("PCE", "Tessel");
            store.setValue("SaveStateDir", "/somewhere");
            store.setValue("SoundFormat", soundFormat);
            store.setValue("InputP1", inputP1);
            store.setValue("LastRom1", "/roms/R&D.pce");
        }
        Forms forms;
        QCOMPARE(forms.form2->SSDir->text(), QString("/somewhere"));
        QTEST(forms.form2->SoundFormatIndex, "formatIndex");
        QTEST(forms.form2->cbSoundFormat->currentIndex(), "formatIndex");
        QTEST(int(InputSource[0]), "player1");
        QCOMPARE(int(InputSource[1]), int(InputKeyboard)); // absent: the default
        QCOMPARE(VisibleRecentItems(*forms.form1), QStringList{"/roms/R&&D.pce"});
    }

    void recentRomsMove() {
        Forms forms;
        TForm2& config = *forms.form2;
        for (const char* name : {"/a.pce", "/b.pce", "/c.pce", "/d.pce"})
            config.AddRecentRom(name);
        QCOMPARE(config.RecentRoms, (RecentList{"/d.pce", "/c.pce", "/b.pce", "/a.pce"}));
        config.AddRecentRom("/b.pce"); // third moves to the top, the fourth stays
        QCOMPARE(config.RecentRoms, (RecentList{"/b.pce", "/d.pce", "/c.pce", "/a.pce"}));
        config.AddRecentRom("/B.PCE"); // differs from the top only in case
        QCOMPARE(config.RecentRoms, (RecentList{"/b.pce", "/d.pce", "/c.pce", "/a.pce"}));
        config.AddRecentRom("/e.pce"); // a fifth pushes the oldest out
        QCOMPARE(config.RecentRoms, (RecentList{"/e.pce", "/b.pce", "/d.pce", "/c.pce"}));
        QList<QAction*> items = forms.form1->ROM1->actions();
        QCOMPARE(items[FirstRecentRomItem + 3]->text(), QString("/c.pce")); // R4
        QCOMPARE(items[FirstRecentRomItem + 3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        QVERIFY(!items[FirstRecentDirItem]->isVisible()); // D1: no directory yet
    }

    void escapeInTheDirectoryFieldCloses() {
        Forms forms;
        forms.form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(forms.form2.get()));
        forms.form2->SSDir->clear();
        QTest::keyClicks(forms.form2->SSDir, "/typed");
        QTest::keyClick(forms.form2->SSDir, Qt::Key_Escape);
        QVERIFY(!forms.form2->isVisible());
        QCOMPARE(forms.form2->SSDir->text(), QString("/typed"));
    }

    void playerListsSetTheSources() {
        Forms forms;
        forms.form2->Player1->setCurrentIndex(InputKeyboard);
        forms.form2->Player2->setCurrentIndex(InputJoystick);
        QCOMPARE(int(InputSource[0]), int(InputKeyboard));
        QCOMPARE(int(InputSource[1]), int(InputJoystick));
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
