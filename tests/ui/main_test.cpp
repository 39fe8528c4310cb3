// The main window: slots and state files, pausing, the status panels, keys and full screen.
#include "Fixture.h"

#include "cpu/CPU.h"
#include "emulation/PCE.h"
#include "hosts/qt/InputDialog.h"
#include "hosts/qt/PlayOptions.h"
#include "hosts/qt/SettingsStore.h"
#include "io/IO_Joystick.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

using namespace tessel;
using namespace tessel::test;

namespace {
QSize DeviceSize(const QWidget& widget) {
    return (QSizeF(widget.size()) * widget.devicePixelRatioF()).toSize();
}

std::string LocalFile(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QByteArray FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}
} // namespace

class MainTest : public QObject {
    Q_OBJECT
    QTemporaryDir settingsDir_, statesDir_;
    std::unique_ptr<Forms> forms_;
    TForm1& Window() { return *forms_->form1; }
    const Settings& Recent() { return forms_->form1->settings; }
    QAction* ViewItem(const QString& caption) {
        for (QAction* item : Window().View1->actions())
            if (item->text() == caption) return item;
        qFatal("no View item %s", qPrintable(caption));
    }
    QAction* ScanlinesItem(const QString& caption) {
        for (QAction* item : ViewItem("Sca&nlines")->menu()->actions())
            if (item->text() == caption) return item;
        qFatal("no Scanlines item %s", qPrintable(caption));
    }
    // Key events go to the display, which has the focus, and travel on to the window.
    QWidget* Keys() { return Window().DXDraw; }
    // Shortcuts fire only in the active window, which a closed message box hands back late.
    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        QTest::keyClick(Keys(), key, modifiers);
    }
    void LoadHalt() {
        Window().OpenRom(RomPath("halt"), TESSEL_ROM_DIR);
        QVERIFY(PceIsRomLoaded());
    }

  private slots:
    void initTestCase() { UseScratchSettings(settingsDir_); }
    void init() {
        ClearSettings();
        forms_ = std::make_unique<Forms>();
        forms_->form1->settings.saveStateDir = FromQString(statesDir_.path());
        QVERIFY(forms_->Start());
    }
    void cleanup() { forms_.reset(); }

    void digitKeysSelectTheSlotThatF2AndF3Use() {
        LoadHalt();
        QTest::keyClick(Keys(), Qt::Key_7);
        QCOMPARE(Window().PanelText(PanelSlot), QString("7"));
        QString expected = statesDir_.path() + "/halt.pce.7";
        QCOMPARE(Window().StateFileName(), expected);
        Modals boxes;
        Shortcut(Qt::Key_F2);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(QFileInfo(expected).size(), qint64(StateFileSize));
        Shortcut(Qt::Key_F3);
        QCOMPARE(boxes.texts, QStringList());
        QTest::keyClick(Keys(), Qt::Key_4); // nothing saved in slot 4
        Shortcut(Qt::Key_F3);
        QCOMPARE(boxes.texts, QStringList{"Could not load state\nThere is no file " + statesDir_.path() +
                                          "/halt.pce.4 (nothing saved there yet)."});
        QCOMPARE(Window().PanelText(PanelState), QString("running")); // running again afterwards
        // A damaged file is refused whole: the game goes on, and the message says why.
        QFile cut(statesDir_.path() + "/halt.pce.5");
        QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(FileBytes(expected).left(16502)) == 16502);
        cut.close();
        QTest::keyClick(Keys(), Qt::Key_5);
        Shortcut(Qt::Key_F3);
        QCOMPARE(boxes.texts.last(),
                 QString("Could not load state\nThe file is 16502 bytes long; a state file is 84063 bytes "
                         "(83985 in version 3)."));
        QVERIFY(PceIsRomLoaded());
        QVERIFY(!PceIsPaused());
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
    }

    void loadRomOpensInTheLastDirectoryAndRuns() {
        QString opened;
        Modals dialogs([&](QFileDialog& dialog) {
            opened = dialog.directory().absolutePath();
            dialog.selectFile(RomPath("halt"));
            static_cast<QDialog&>(dialog).accept();
        });
        Window().AddRecentDir(statesDir_.path());
        Shortcut(Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(opened, statesDir_.path());
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
        QCOMPARE(Recent().recentRoms[0], FromQString(QFileInfo(RomPath("halt")).absoluteFilePath()));
        QCOMPARE(Recent().recentDirs[0], FromQString(QFileInfo(RomPath("halt")).absolutePath()));
        QCOMPARE(Recent().recentDirs[1], FromQString(statesDir_.path()));
        QCOMPARE(Window().RecentRomItems()[0]->text(), QFileInfo(RomPath("halt")).absoluteFilePath());
        QVERIFY(Window().RecentDirItems()[1]->isVisible());
    }

    void cancellingLoadRomGoesOnWithTheGame_data() {
        QTest::addColumn<bool>("pausedBefore");
        QTest::newRow("running") << false;
        QTest::newRow("paused by the user") << true;
    }
    void cancellingLoadRomGoesOnWithTheGame() {
        QFETCH(bool, pausedBefore);
        LoadHalt();
        if (pausedBefore) Shortcut(Qt::Key_P, Qt::ControlModifier);
        bool asked = false;
        Modals dialogs([&](QFileDialog& dialog) {
            asked = true;
            QVERIFY(PceIsPaused()); // the game waits while the dialog is open
            dialog.reject();
        });
        Shortcut(Qt::Key_L, Qt::ControlModifier);
        QVERIFY(asked);
        QCOMPARE(PceIsPaused(), pausedBefore);
        QCOMPARE(Window().Pause1->isChecked(), pausedBefore);
        QCOMPARE(Window().PanelText(PanelState), QString(pausedBefore ? "paused" : "running"));
        QTRY_VERIFY(Keys()->hasFocus()); // the keys are the game's again
    }

    void aMissingStateDirectoryIsCreatedAtTheFirstSave() {
        LoadHalt();
        QString directory = statesDir_.path() + "/not/yet";
        Window().settings.saveStateDir = FromQString(directory);
        QVERIFY(!QFileInfo(directory).exists());
        Modals boxes;
        Shortcut(Qt::Key_F2);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(QFileInfo(directory + "/halt.pce.0").size(), qint64(StateFileSize));
    }

    void anEmptyStateDirectoryMeansTheDefaultOne() {
        LoadHalt();
        Window().settings.saveStateDir.clear();
        QCOMPARE(Window().StateFileName(), DefaultStateDir() + "/halt.pce.0");
        Modals boxes;
        Shortcut(Qt::Key_F2);
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(QFile::remove(DefaultStateDir() + "/halt.pce.0"));
    }

    void loadingAStateWhilePausedShowsItsPicture() {
        Window().OpenRom(RomPath("demo"), TESSEL_ROM_DIR); // its landscape scrolls
        QVERIFY(PceIsRomLoaded());
        QTest::qWait(300);
        Shortcut(Qt::Key_P, Qt::ControlModifier);
        Shortcut(Qt::Key_F2);
        const int32_t saved = Vdc.FrameCounter;
        Shortcut(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(WaitForFrame(saved + 42)); // scrolled on from the state's picture
        Shortcut(Qt::Key_P, Qt::ControlModifier);
        QTest::qWait(100);
        QImage paused = Keys()->grab().toImage();
        Shortcut(Qt::Key_F3);
        QVERIFY(PceIsPaused());
        QVERIFY(QTest::qWaitFor([&] { return Keys()->grab().toImage() != paused; }, 2000));
        // The frame that drew the picture leaves no trace: the machine stands as a plain load
        // of the file leaves it.
        QString slot = statesDir_.path() + "/demo.pce.";
        QVERIFY(PceSaveState(LocalFile(slot + "1")));
        QVERIFY(PceLoadState(LocalFile(slot + "0")));
        QVERIFY(PceSaveState(LocalFile(slot + "2")));
        QCOMPARE(FileBytes(slot + "1"), FileBytes(slot + "2"));
    }

    void recentDirectoryOpensThereAndMovesToTheTop() {
        QString opened;
        Modals dialogs([&](QFileDialog& dialog) {
            opened = dialog.directory().absolutePath();
            dialog.selectFile(RomPath("halt"));
            static_cast<QDialog&>(dialog).accept();
        });
        Window().AddRecentDir(statesDir_.path());
        Window().AddRecentDir("/");
        Shortcut(Qt::Key_F2, Qt::ShiftModifier); // D2
        QCOMPARE(opened, statesDir_.path());
        QCOMPARE(Recent().recentDirs[0], FromQString(statesDir_.path())); // not the chosen file's folder
        QVERIFY(PceIsRomLoaded());
    }

    void recentRomLoadsAndRuns() {
        Window().AddRecentRom(RomPath("halt"));
        Shortcut(Qt::Key_F1, Qt::ControlModifier); // R1
        QCOMPARE(QString::fromStdString(PceRomFileName()), RomPath("halt"));
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
    }

    // The reason comes with the file's name, over the main window.
    void aRomThatCannotBeLoadedSaysWhyOverTheWindow() {
        QTemporaryDir dir;
        QString tiny = dir.path() + "/tiny.pce";
        QFile file(tiny);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(100, 'x')) == 100);
        file.close();
        Modals boxes;
        Window().OpenRom(tiny, dir.path());
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }));
        QCOMPARE(boxes.texts.first(),
                 "Unable to Load ROM: " + tiny + " (" + tiny + " is not a HuCard image: 100 bytes)");
        QCOMPARE(boxes.parents.first(), static_cast<QWidget*>(&Window()));
        QVERIFY(!PceIsRomLoaded());
    }

    void aRomNamedAtStartRuns() {
        forms_.reset(); // one window at a time
        forms_ = std::make_unique<Forms>();
        forms_->form1->OpenAtStart(RomPath("halt"));
        QVERIFY(forms_->Start());
        QVERIFY(QTest::qWaitFor([] { return PceIsRomLoaded() && !PceIsPaused(); }));
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
        QCOMPARE(Recent().recentRoms[0], FromQString(RomPath("halt")));
    }

    void keypadDigitsAreNoSlots() {
        QTest::keyClick(Keys(), Qt::Key_8, Qt::KeypadModifier);
        QCOMPARE(Window().PanelText(PanelSlot), QString("0"));
    }

    void savingWithoutARomFails() {
        Modals boxes;
        Shortcut(Qt::Key_F2);
        Shortcut(Qt::Key_F3);
        QCOMPARE(boxes.texts, (QStringList{"Could not save state\nNo game is loaded.",
                                           "Could not load state\nNo game is loaded."}));
        QCOMPARE(Window().PanelText(PanelState), QString("idle"));
    }

    void pauseTogglesTheCheckMarkAndThePanel() {
        LoadHalt();
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
        Shortcut(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(Window().Pause1->isChecked());
        QVERIFY(PceIsPaused());
        QCOMPARE(Window().PanelText(PanelState), QString("paused"));
        Shortcut(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!Window().Pause1->isChecked());
        QVERIFY(!PceIsPaused());
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
    }

    void statusMessageFillsThePanels_data() {
        QTest::addColumn<quint32>("cycles");
        QTest::addColumn<quint32>("counts");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<QString>("cyclesText");
        QTest::addColumn<QString>("io");
        QTest::newRow("small") << 12345u << (7u << 16 | 60u) << "fps: 60"
                               << "cycles: 0000012345"
                               << "i/o: 7";
        QTest::newRow("wide") << 2147483647u << (65535u << 16 | 59u) << "fps: 59"
                              << "cycles: 2147483647"
                              << "i/o: 65535";
        QTest::newRow("negative") << 0xFFFFFFFFu << 0u << "fps: 0"
                                  << "cycles: -0000000001"
                                  << "i/o: 0";
    }
    void statusMessageFillsThePanels() {
        QFETCH(quint32, cycles);
        QFETCH(quint32, counts);
        Host().messages->Post(StatusMessage, cycles, counts);
        QCoreApplication::processEvents();
        QTEST(Window().PanelText(PanelFps), "fps");
        QTEST(Window().PanelText(PanelCycles), "cyclesText");
        QTEST(Window().PanelText(PanelIo), "io");
    }

    void cpuStoppedMessageChecksPaused() {
        Modals boxes;
        Host().messages->Post(CpuStoppedMessage, 0, 0);
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }));
        QCOMPARE(boxes.texts, QStringList{"CPU Broken. Paused"});
        QVERIFY(Window().Pause1->isChecked());
        QCOMPARE(Window().PanelText(PanelState), QString("idle"));
    }

    void enterWithoutAltDoesNothing() {
        QTest::keyClick(Keys(), Qt::Key_Return);
        QVERIFY(!Window().isFullScreen());
        QTest::keyClick(Keys(), Qt::Key_Return, Qt::AltModifier);
        QVERIFY(Window().isFullScreen());
        QTest::keyClick(Keys(), Qt::Key_Return, Qt::AltModifier);
        QVERIFY(!Window().isFullScreen());
    }

    // The fault this guards against: after a menu closed with Escape the menu bar kept the keys,
    // the arrows stopped reaching the game and Enter ran the menu's first item (Load State).
    void aMenuClosedWithEscapeGivesTheKeysBack() {
        LoadHalt();
        QMenuBar* bar = Window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Window().PCE1->menuAction()).center());
        QTRY_COMPARE(QApplication::activePopupWidget(), Window().PCE1);
        QTest::keyClick(Window().PCE1, Qt::Key_Escape);
        QTRY_VERIFY(Keys()->hasFocus());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyPress(focus, Qt::Key_Right);
        JoypadPoll();
        QCOMPARE(int(Joypad.PadStates[0]), 0xDF);
        QTest::keyRelease(focus, Qt::Key_Right);
        Modals boxes;
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(boxes.texts, QStringList()); // no state was loaded over the game
        QTest::keyClick(focus, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(Window().isFullScreen());
    }

    void altEnterInAnOpenMenuSwitchesFullScreen() {
        LoadHalt();
        Modals boxes;
        QMenuBar* bar = Window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Window().PCE1->menuAction()).center());
        QTRY_COMPARE(QApplication::activePopupWidget(), Window().PCE1);
        QTest::keyClick(Window().PCE1, Qt::Key_Down); // Load State is the current item
        QTest::keyClick(Window().PCE1, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(Window().isFullScreen());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QTest::qWait(50);
        QCOMPARE(boxes.texts, QStringList()); // no state was loaded
        QTRY_VERIFY(Keys()->hasFocus());
    }

    void altAloneAndF10OpenTheMenus_data() {
        QTest::addColumn<bool>("alt");
        QTest::newRow("Alt") << true;
        QTest::newRow("F10") << false;
    }
    void altAloneAndF10OpenTheMenus() {
        QFETCH(bool, alt);
        if (alt) {
            QTest::keyPress(Keys(), Qt::Key_Alt);
            QCOMPARE(QApplication::activePopupWidget(), nullptr); // not while it is held
            QTest::keyRelease(Keys(), Qt::Key_Alt);
        } else {
            QTest::keyClick(Keys(), Qt::Key_F10);
        }
        QTRY_COMPARE(QApplication::activePopupWidget(), Window().PCE1);
        QTest::keyClick(Window().PCE1, Qt::Key_Escape);
        QTRY_VERIFY(Keys()->hasFocus());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    void altWithAnotherKeyOpensNoMenu() {
        QTest::keyPress(Keys(), Qt::Key_Alt);
        QTest::keyClick(Keys(), Qt::Key_Z, Qt::AltModifier);
        QTest::keyRelease(Keys(), Qt::Key_Alt);
        QTest::qWait(50);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QVERIFY(Keys()->hasFocus());
    }

    void escapeLeavesFullScreenFirst() {
        QTest::keyClick(Keys(), Qt::Key_Return, Qt::AltModifier);
        QVERIFY(Window().isFullScreen());
        QTest::keyClick(Keys(), Qt::Key_Escape);
        QVERIFY(!Window().isFullScreen());
        QVERIFY(Window().isVisible());
        QVERIFY(PceIsInitialised());
    }

    void helpShowsTheKeysAndTheVersion() {
        Modals boxes;
        QMenu* help = Window().menuBar()->actions().last()->menu();
        QCOMPARE(help->title(), QString("&Help"));
        help->actions()[0]->trigger();
        help->actions()[1]->trigger();
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts[0].contains("    Up: K, Up, Num+8\n"));
        QVERIFY(boxes.texts[1].contains("Tessel 0.1"));
        QVERIFY(boxes.texts[1].contains("LGPL"));
        QVERIFY(boxes.texts[1].contains("zlib"));
    }

    void theInputDialogOpensWithTheGamePaused() {
        LoadHalt();
        bool pausedMeanwhile = false;
        QTimer closer;
        closer.callOnTimeout([&] {
            if (auto* dialog = dynamic_cast<TInputDialog*>(QApplication::activeModalWidget())) {
                pausedMeanwhile = PceIsPaused();
                dialog->players[0].turbo[0]->setCurrentIndex(1);
                emit dialog->players[0].turbo[0]->activated(1);
                dialog->accept();
            }
        });
        closer.start(5);
        Shortcut(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(pausedMeanwhile);
        QVERIFY(!PceIsPaused());
        QVERIFY(Window().settings.players[0].turbo[0] == Turbo::Slow);
        QTRY_VERIFY(Keys()->hasFocus());
    }

    void aTurboKeyStepsThroughTheSpeeds() {
        Window().settings.players[1].keys[KeyTurboII] = {Qt::Key_T};
        Window().DInput.Configure(Window().settings);
        for (Turbo expected : {Turbo::Slow, Turbo::Fast, Turbo::Off}) {
            QTest::keyClick(Keys(), Qt::Key_T);
            QVERIFY(Window().settings.players[1].turbo[1] == expected);
            QVERIFY(Window().settings.players[0].turbo[1] == Turbo::Off);
        }
        QCOMPARE(Window().statusBar()->currentMessage(), QString("Player 2 turbo II: off"));
    }

    void windowSizesFitThePictureAtWholeFactors() {
        Window().OpenRom(RomPath("demo"), TESSEL_ROM_DIR);
        QVERIFY(QTest::qWaitFor([&] { return !Window().DXDraw->Snapshot().isNull(); })); // a frame shown
        QMenu* sizes = ViewItem("Window &Size")->menu();
        for (int factor : {1, 3, 2}) {
            sizes->actions()[factor - 1]->trigger();
            QSize expected = PictureSize(factor, Window().DXDraw->FrameSize(), Window().DXDraw->DotClock(),
                                         Window().DXDraw->View());
            QTRY_COMPARE((QSizeF(Window().DXDraw->size()) * Window().devicePixelRatioF()).toSize(), expected);
        }
    }

    // The first run's window is twice the picture, and stays so when the game's picture comes
    // in another size; once the user has resized it, it keeps the user's size.
    void aWholeFactorWindowFollowsThePicture() {
        TDXDraw& picture = *Window().DXDraw;
        auto twice = [&] { return PictureSize(2, picture.FrameSize(), picture.DotClock(), picture.View()); };
        ViewItem("S&quare Pixels")->trigger(); // on a television every dot clock gives one width
        QSize before = twice();
        QTRY_COMPARE(DeviceSize(picture), before);
        Window().OpenRom(RomPath("video_wide"), TESSEL_ROM_DIR);
        QTRY_VERIFY(twice() != before); // 512 square dots: wider than the black start picture
        QTRY_COMPARE(DeviceSize(picture), twice());
        ViewItem("As on a &Television")->trigger(); // the shape too
        QTRY_COMPARE(DeviceSize(picture), twice());
        Window().resize(700, 520);
        QTRY_COMPARE(Window().size(), QSize(700, 520));
        QSize chosen = picture.size();
        ViewItem("S&quare Pixels")->trigger();
        QTest::qWait(100);
        QCOMPARE(picture.size(), chosen);
        ViewItem("As on a &Television")->trigger();
    }

    // Each view setting takes effect at once and comes back at the next start.
    void viewSettingsApplyAndPersist() {
        ViewItem("&Fit to Window")->trigger();
        ViewItem("S&quare Pixels")->trigger();
        ViewItem("&Crop Overscan")->trigger();
        ScanlinesItem("&50%")->trigger();
        const ViewOptions& view = Window().DXDraw->View();
        QVERIFY(view.scaling == Scaling::Fit && view.shape == Shape::Square && view.cropOverscan);
        QVERIFY(view.scanlines == Scanlines::Half);
        Window().resize(700, 500);
        Window().move(30, 40);
        QRect placed = Window().geometry();
        forms_.reset();
        QCOMPARE(QSettings("PCE", "Tessel").value("Scaling").toString(), QString("fit"));
        forms_ = std::make_unique<Forms>();
        QVERIFY(forms_->Start());
        QVERIFY(ViewItem("&Fit to Window")->isChecked() && !ViewItem("&Whole Factors")->isChecked());
        QVERIFY(ViewItem("S&quare Pixels")->isChecked() && !ViewItem("As on a &Television")->isChecked());
        QVERIFY(ViewItem("&Crop Overscan")->isChecked());
        QVERIFY(Window().DXDraw->View().cropOverscan);
        QVERIFY(ScanlinesItem("&50%")->isChecked() && !ScanlinesItem("&Off")->isChecked());
        QVERIFY(Window().DXDraw->View().scanlines == Scanlines::Half);
        QCOMPARE(Window().geometry(), placed);
        ViewItem("&Whole Factors")->trigger();
        ViewItem("As on a &Television")->trigger();
        ViewItem("&Crop Overscan")->trigger();
        ScanlinesItem("&Off")->trigger();
        const ViewOptions& again = Window().DXDraw->View();
        QVERIFY(again.scaling == Scaling::Whole && again.shape == Shape::Television && !again.cropOverscan);
        QVERIFY(again.scanlines == Scanlines::Off && !ScanlinesItem("&50%")->isChecked());
    }

    // Run-ahead and the region take effect in the machine at once, and again at the next start.
    void runAheadAndRegionApplyAndPersist() {
        TPlayOptions& options = *Window().Options1;
        QVERIFY(options.runAheadItems[0]->isChecked() && options.regionItems[0]->isChecked());
        QCOMPARE(PceRunAhead(), 0);
        LoadHalt();
        QCOMPARE(PceRegion(), Region::Pce); // auto: a plain card image
        options.runAheadItems[3]->trigger();
        options.regionItems[int(Region::Tg16)]->trigger();
        QCOMPARE(PceRunAhead(), 3);
        QCOMPARE(PceRegion(), Region::Tg16);
        QVERIFY(!PceIsPaused()); // the game runs on
        forms_.reset();
        QCOMPARE(QSettings("PCE", "Tessel").value("RunAhead").toString(), QString("3"));
        QCOMPARE(QSettings("PCE", "Tessel").value("Region").toString(), QString("tg16"));
        PceSetRunAhead(0);
        PceSetRegion(Region::Auto);
        forms_ = std::make_unique<Forms>();
        QVERIFY(forms_->Start());
        QVERIFY(Window().Options1->runAheadItems[3]->isChecked() &&
                !Window().Options1->runAheadItems[0]->isChecked());
        QVERIFY(Window().Options1->regionItems[int(Region::Tg16)]->isChecked());
        QCOMPARE(PceRunAhead(), 3);
        LoadHalt();
        QCOMPARE(PceRegion(), Region::Tg16);
        Window().Options1->runAheadItems[0]->trigger();
        Window().Options1->regionItems[int(Region::Auto)]->trigger();
        QCOMPARE(PceRunAhead(), 0);
        QCOMPARE(PceRegion(), Region::Pce);
    }

    void theWindowLeavesFullScreenWhereItWas() {
        Window().resize(640, 480);
        QRect placed = Window().geometry();
        QTest::keyClick(Keys(), Qt::Key_Return, Qt::AltModifier);
        QVERIFY(Window().isFullScreen());
        QCOMPARE(Window().geometry(), Window().screen()->geometry());
        forms_.reset(); // closed in full screen: the window's place is stored
        forms_ = std::make_unique<Forms>();
        QVERIFY(forms_->Start());
        QCOMPARE(Window().geometry(), placed);
    }

    void stoppingOnUndefinedOpcodesIsAControlAndASetting() {
        QVERIFY(!Window().StopOnUndefined1->isChecked());
        QVERIFY(!CpuStopsOnUndefined());
        Modals boxes;
        Window().OpenRom(RomPath("cpu_undefined"), TESSEL_ROM_DIR);
        QTest::qWait(200);
        QCOMPARE(boxes.texts, QStringList()); // runs on, as the console does
        Window().StopOnUndefined1->trigger();
        QVERIFY(CpuStopsOnUndefined());
        Shortcut(Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(boxes.texts, QStringList{"CPU Broken. Paused"});
        forms_.reset();
        QCOMPARE(QSettings("PCE", "Tessel").value("StopOnUndefinedOpcode").toString(), QString("on"));
        CpuSetStopOnUndefined(false);
        forms_ = std::make_unique<Forms>();
        QVERIFY(Window().StopOnUndefined1->isChecked());
        QVERIFY(CpuStopsOnUndefined());
        Window().StopOnUndefined1->trigger();
        QVERIFY(!CpuStopsOnUndefined());
    }

    void escapeClosesTheWindow() {
        QTest::keyClick(Keys(), Qt::Key_Escape);
        QVERIFY(!Window().isVisible());
        QVERIFY(!PceIsInitialised());
    }

    void keysReachThePad_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("pad");
        QTest::newRow("K") << int(Qt::Key_K) << 0 << 0xEF;
        QTest::newRow("cursor down") << int(Qt::Key_Down) << 0 << 0xBF;
        QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier) << 0x7F;
        QTest::newRow("L") << int(Qt::Key_L) << 0 << 0xDF;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << 0xFE;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 0xFD;
        QTest::newRow("C is Run") << int(Qt::Key_C) << 0 << 0xF7;
        QTest::newRow("V is Select") << int(Qt::Key_V) << 0 << 0xFB;
        QTest::newRow("digit 4") << int(Qt::Key_4) << 0 << 0xFF;
    }
    void keysReachThePad() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto held = static_cast<Qt::KeyboardModifiers>(modifiers);
        QCOMPARE(InputSource[1], InputKeyboard); // player 2 plays from the keyboard by default
        QTest::keyPress(Keys(), static_cast<Qt::Key>(key), held);
        JoypadPoll();
        QTEST(int(Joypad.PadStates[1]), "pad");
        QTest::keyRelease(Keys(), static_cast<Qt::Key>(key), held);
        JoypadPoll();
        QCOMPARE(int(Joypad.PadStates[1]), 0xFF);
    }

    void tabAndOtherKeysCanBeBoundForTheGame() {
        Window().settings.players[1].keys[KeyII] = {Qt::Key_Tab};
        Window().settings.players[1].keys[KeyLeft] = {Qt::Key_A};
        Window().DInput.Configure(Window().settings);
        QTest::keyPress(Keys(), Qt::Key_Tab);
        QTest::keyPress(Keys(), Qt::Key_A);
        JoypadPoll();
        QCOMPARE(int(Joypad.PadStates[1]), 0x7D);        // II and Left
        QCOMPARE(int(Joypad.PadStates[0] & 0x82), 0x82); // player 1's pad knows neither key
        QVERIFY(Keys()->hasFocus());
        QTest::keyRelease(Keys(), Qt::Key_Tab);
        QTest::keyRelease(Keys(), Qt::Key_A);
    }

    void heldKeysCombine() {
        QTest::keyPress(Keys(), Qt::Key_Up);
        QTest::keyPress(Keys(), Qt::Key_Z);
        JoypadPoll();
        QCOMPARE(int(Joypad.PadStates[1]), 0xEE);
        QTest::keyRelease(Keys(), Qt::Key_Up);
        JoypadPoll();
        QCOMPARE(int(Joypad.PadStates[1]), 0xFE);
    }
};

QTEST_MAIN(MainTest)
#include "main_test.moc"
