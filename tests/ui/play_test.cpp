// ROMs out of archives and dropped on the window, and Record Input / Play Input.
#include "Fixture.h"

#include "cpu/CPU.h"
#include "debug/EventLog.h"
#include "emulation/FramePresenter.h"
#include "emulation/PCE.h"
#include "emulation/RunAhead.h"
#include "hosts/qt/PlayOptions.h"
#include "hosts/qt/PlaySpeed.h"
#include "hosts/qt/Recording.h"
#include "hosts/qt/SettingsStore.h"
#include "hosts/qt/SlotMenus.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "hosts/qt/debug/DebuggerWindow.h"
#include "hosts/qt/debug/EventWindow.h"
#include "hosts/qt/debug/MemoryWindow.h"
#include "io/Clock.h"
#include "io/IO_Joystick.h"
#include "support/ArchiveWriter.h"
#include "video/IO_Video.h"

#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>

#include <QInputDialog>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

using namespace tessel;
using namespace tessel::test;

namespace {
std::vector<uint8_t> Bytes(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

QString WriteFile(const QString& name, const std::vector<uint8_t>& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return name;
}

// The picture tessel-headless shows after `frames` frames of `script` from the state recorded
// beside it, run in calls of `callCycles`; null when the run failed.
QImage HeadlessReplay(const QString& script, const QString& shot, int frames, int callCycles) {
    QProcess runner;
    runner.start(TESSEL_HEADLESS, {RomPath("replay_timing"), "--load-state", script + ".state", "--input",
                                   script, "--frames", QString::number(frames), "--call-cycles",
                                   QString::number(callCycles), "--screenshot", shot});
    if (!runner.waitForFinished(60000) || runner.exitCode() != 0) {
        qWarning("%s", runner.readAllStandardError().constData());
        return {};
    }
    return QImage(shot).convertToFormat(QImage::Format_RGB32);
}

// The script with every change a frame later.
QString OneFrameLater(const QString& text) {
    QStringList lines = text.split('\n');
    static const QRegularExpression frame("^(\\d+)");
    for (QString& line : lines)
        if (QRegularExpressionMatch match = frame.match(line); match.hasMatch())
            line.replace(0, match.capturedLength(), QString::number(match.captured(1).toLongLong() + 1));
    return lines.join('\n');
}

// The first pad as the game saw it at its last frame, as the recorder saw it too.
uint8_t PadSeen() {
    return Parked([] { return Joypad.PadStates[0]; });
}
constexpr uint8_t NothingHeld = 0xFF;
} // namespace

class PlayTest : public QObject {
    Q_OBJECT
    QTemporaryDir settingsDir_, dir_;
    std::unique_ptr<Forms> forms_;
    TForm1& Window() { return *forms_->form1; }
    QString Path(const QString& name) { return dir_.path() + "/" + name; }
    // The key held on the picture until a frame has seen it, then let go until one has seen
    // that: however late a busy machine runs the frames, none of the two is missed.
    [[nodiscard]] bool PressAndRelease(Qt::Key key) {
        QTest::keyPress(Window().DXDraw, key);
        if (!QTest::qWaitFor([] { return PadSeen() != NothingHeld; })) return false;
        QTest::keyRelease(Window().DXDraw, key);
        return QTest::qWaitFor([] { return PadSeen() == NothingHeld; });
    }
    // Waits until the picture shown is one drawn after the last change the program printed (a
    // frame or two after it saw it): a late machine skips drawing at most MaxSkippedFrames
    // frames in a row, and run ahead the picture is two frames on.
    [[nodiscard]] static bool WaitForStillPicture() {
        return WaitForFrame(Parked([] { return Vdc.FrameCounter; }) + MaxSkippedFrames + 5);
    }

  private slots:
    void initTestCase() { UseScratchSettings(settingsDir_); }
    void init() {
        ClearSettings();
        forms_ = std::make_unique<Forms>();
        forms_->form1->settings.saveStateDir = FromQString(dir_.path());
        QVERIFY(forms_->Start());
    }
    void cleanup() { forms_.reset(); }

    void aZippedRomRunsAndIsRemembered() {
        QString zip =
            WriteFile(Path("game.zip"),
                      WriteArchive({{"readme.txt", {1, 2}}, {"game.pce", Bytes(RomPath("halt"))}}, false));
        Window().OpenRom(zip, dir_.path());
        QVERIFY(PceIsRomLoaded());
        QVERIFY(!PceIsPaused());
        QCOMPARE(QString::fromLocal8Bit(PceRomFileName().c_str()), zip);
        QCOMPARE(Window().StateFileName(), dir_.path() + "/game.zip." + QString::number(Window().SaveSlot));
        QCOMPARE(ToQString(Window().settings.recentRoms[0]), zip);
    }

    void severalRomsInAnArchiveAreChosenFromAList() {
        QString zip =
            WriteFile(Path("two.zip"), WriteArchive({{"first.pce", Bytes(RomPath("halt"))},
                                                     {"second.pce", Bytes(RomPath("video_scroll"))}},
                                                    false));
        QStringList offered;
        QTimer chooser;
        chooser.callOnTimeout([&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            offered = dialog->comboBoxItems();
            dialog->setTextValue("second.pce");
            dialog->accept();
        });
        chooser.start(5);
        Window().OpenRom(zip, dir_.path());
        QCOMPARE(offered, (QStringList{"first.pce", "second.pce"}));
        QVERIFY(PceIsRomLoaded());
        QCOMPARE(PceRomBankCount(), uint32_t(Bytes(RomPath("video_scroll")).size() / 8192));
    }

    void aDroppedFileIsLoaded() {
        QString gz =
            WriteFile(Path("dropped.pce.gz"), WriteArchive({{"data", Bytes(RomPath("halt"))}}, true));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(gz)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &drop);
        QVERIFY(PceIsRomLoaded());
        QVERIFY(!PceIsPaused());
        QCOMPARE(QString::fromLocal8Bit(PceRomFileName().c_str()), gz);
    }

    void aDamagedArchiveSaysWhy() {
        std::vector<uint8_t> zip = WriteArchive({{"a.pce", Bytes(RomPath("video_scroll"))}}, false);
        zip.resize(zip.size() / 2);
        QString path = WriteFile(Path("broken.zip"), zip);
        Modals boxes;
        Window().OpenRom(path, dir_.path());
        QVERIFY(!PceIsRomLoaded());
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }));
        QVERIFY2(boxes.texts.first().contains("damaged archive"), qPrintable(boxes.texts.first()));
    }

    QMenu* PceSubmenu(const QString& title) {
        for (QAction* item : Window().PCE1->actions())
            if (item->menu() && item->text() == title) return item->menu();
        qFatal("no submenu %s", qPrintable(title));
    }
    QAction* PceItem(const QString& text) {
        for (QAction* item : Window().PCE1->actions())
            if (item->text() == text) return item;
        qFatal("no item %s", qPrintable(text));
    }
    // The slot list as the menu shows it when opened.
    QList<QAction*> OpenList(const QString& title) {
        QMenu* list = PceSubmenu(title);
        emit list->aboutToShow();
        return list->actions();
    }

    // The scroll program's picture stands still: the window's screenshot of it is the picture
    // the headless runner draws, pixel for pixel, at 256 x 240.
    void f12WritesThePictureAtTheConsolesResolution() {
        Window().OpenRom(RomPath("video_scroll"), TESSEL_ROM_DIR);
        QVERIFY(WaitForFrame(18)); // well past the program's setting up
        QTest::keyClick(Window().DXDraw, Qt::Key_F12);
        QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/Tessel";
        QStringList files = QDir(dir).entryList({"video_scroll-*.png"});
        QString file = files.isEmpty() ? QString() : dir + "/" + files.first();
        QImage shot(file), reference(QString(TESSEL_SOURCE_DIR) + "/tests/reference/video_scroll.png");
        for (const QString& name : files) // before any check: a failed run leaves none to count in the next
            QFile::remove(dir + "/" + name);
        QCOMPARE(files.size(), 1);
        QVERIFY2(Window().statusBar()->currentMessage().contains(file),
                 qPrintable(Window().statusBar()->currentMessage()));
        QCOMPARE(shot.size(), QSize(256, 240));
        QCOMPARE(shot.convertToFormat(QImage::Format_RGB32), reference.convertToFormat(QImage::Format_RGB32));
    }

    void theSlotListsShowWhatIsSavedAndLoadIt() {
        Window().OpenRom(RomPath("video_scroll"), TESSEL_ROM_DIR);
        QTest::qWait(200);
        QList<QAction*> loads = OpenList("Load &Slot");
        QCOMPARE(loads.size(), 10);
        for (QAction* item : loads)
            QVERIFY2(!item->isEnabled() && item->text().endsWith("empty"), qPrintable(item->text()));
        OpenList("Save S&lot")[3]->trigger();
        QString state = Window().SlotFileName(3);
        QCOMPARE(QFileInfo(state).size(), qint64(StateFileSize));
        QImage preview(PreviewFile(state));
        QCOMPARE(preview.width(), 128);
        QCOMPARE(Window().SaveSlot, 3);
        loads = OpenList("Load &Slot");
        QVERIFY(loads[3]->isEnabled());
        QVERIFY2(loads[3]->text().contains(QFileInfo(state).lastModified().toString("yyyy-MM-dd hh:mm:ss")),
                 qPrintable(loads[3]->text()));
        QVERIFY(!loads[3]->icon().isNull());
        QVERIFY(!loads[4]->isEnabled());
        // A slot without its picture still loads.
        QVERIFY(QFile::remove(PreviewFile(state)));
        Window().SaveSlot = 0;
        Modals boxes;
        loads = OpenList("Load &Slot");
        QVERIFY(loads[3]->icon().isNull());
        loads[3]->trigger();
        QCOMPARE(Window().SaveSlot, 3);
        QTest::qWait(50);
        QCOMPARE(boxes.texts, QStringList());
    }

    void undoLoadStateBringsBackTheMachineAsItWas() {
        Window().OpenRom(RomPath("video_scroll"), TESSEL_ROM_DIR);
        QTest::qWait(100);
        OpenList("Save S&lot")[1]->trigger();
        QTest::qWait(200);
        PcePause();
        int32_t before = CycleCounter;
        OpenList("Load &Slot")[1]->trigger();
        QVERIFY(PceIsPaused());
        QVERIFY(CycleCounter != before);
        QVERIFY(PceItem("&Undo Load State")->isEnabled());
        PceItem("&Undo Load State")->trigger();
        QCOMPARE(CycleCounter, before);
        QVERIFY(!PceItem("&Undo Load State")->isEnabled());
        // Undo is for the game it was kept from only.
        OpenList("Load &Slot")[1]->trigger();
        Window().OpenRom(RomPath("halt"), TESSEL_ROM_DIR);
        emit Window().PCE1->aboutToShow();
        QVERIFY(!PceItem("&Undo Load State")->isEnabled());
    }

    void tabHeldRunsFastAndLettingGoRunsNormally() {
        Window().OpenRom(RomPath("demo"), TESSEL_ROM_DIR);
        QTest::keyPress(Window().DXDraw, Qt::Key_Tab);
        QVERIFY(Window().Speed1->FastForwarding());
        QCOMPARE(Window().PanelText(PanelState), QString("fast, unlimited"));
        QVERIFY(Window().DXDraw->hasFocus()); // Tab did not move the focus away from the game
        QTest::keyRelease(Window().DXDraw, Qt::Key_Tab);
        QVERIFY(!Window().Speed1->FastForwarding());
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
        Window().settings.fastForward = 2;
        PceItem("&Fast Forward\tTab")->trigger();
        QCOMPARE(Window().PanelText(PanelState), QString("fast 3x"));
        PceItem("&Fast Forward\tTab")->trigger();
        QVERIFY(!Window().Speed1->FastForwarding());
    }

    void backspaceHeldRunsTheGameBackwards() {
        Window().OpenRom(RomPath("demo"), TESSEL_ROM_DIR);
        // The game runs until the buffer holds 20 frames, and the rewind timer steps back,
        // at whatever pace a busy machine runs them.
        QVERIFY(
            QTest::qWaitFor([&] { return Parked([&] { return Window().Speed1->Frames().Frames() > 20; }); }));
        const int32_t reached = Parked([] { return Vdc.FrameCounter; });
        QTest::keyPress(Window().DXDraw, Qt::Key_Backspace);
        QVERIFY(Window().Speed1->Rewinding());
        QCOMPARE(Window().PanelText(PanelState), QString("rewinding"));
        QVERIFY(PceIsPaused());
        const bool wentBack = QTest::qWaitFor([&] { return Vdc.FrameCounter < reached; });
        const int32_t back = Vdc.FrameCounter;
        QVERIFY2(wentBack, qPrintable(QString("%1 then %2").arg(reached).arg(back)));
        QVERIFY(QTest::qWaitFor([&] { return Vdc.FrameCounter < back; }));
        QVERIFY(PceIsPaused());
        QTest::keyRelease(Window().DXDraw, Qt::Key_Backspace);
        QVERIFY(!Window().Speed1->Rewinding());
        QVERIFY(!PceIsPaused());
        QCOMPARE(Window().PanelText(PanelState), QString("running"));
    }

    void rewindOffKeepsNothing() {
        PceItem("Re&wind (hold Backspace)")->trigger();
        QVERIFY(!Window().settings.rewind);
        Window().OpenRom(RomPath("demo"), TESSEL_ROM_DIR);
        QVERIFY(WaitForFrame(12)); // a dozen frames the buffer would have kept
        PcePause();
        QCOMPARE(Window().Speed1->Frames().Frames(), size_t(0));
        PceResume();
        QTest::keyPress(Window().DXDraw, Qt::Key_Backspace);
        QVERIFY(!Window().Speed1->Rewinding());
        QTest::keyRelease(Window().DXDraw, Qt::Key_Backspace);
    }

    // What the pads saw while recording comes back when the script is played: the state at the
    // recording's start is loaded and the pads follow the script.
    void aRecordingPlaysBackThroughThePads() {
        Window().OpenRom(RomPath("joypad_read"), TESSEL_ROM_DIR);
        QVERIFY(PceIsRomLoaded());
        TRecordingItems& items = *Window().Recording1;
        QString script = Path("session.txt");
        QVERIFY(items.StartRecording(script));
        QVERIFY(QFileInfo::exists(script + ".state"));
        // Held until a frame has seen it, and still as the recording stops: the script holds it
        // from that frame to its end, and so does its playing (a press of a frame or two could
        // come and go between two looks).
        auto rightSeen = [] { return !(PadSeen() & PadBitRight); };
        QTest::keyPress(Window().DXDraw, Qt::Key_Right);
        QVERIFY(QTest::qWaitFor(rightSeen));
        QVERIFY(items.StopRecording());
        QTest::keyRelease(Window().DXDraw, Qt::Key_Right);
        QString text = Text(script);
        QVERIFY2(text.contains("frames counted from loading the state " + script + ".state"),
                 qPrintable(text));
        QVERIFY2(text.contains(" 1:right"), qPrintable(text));
        QVERIFY2(text.contains("frames recorded"), qPrintable(text));

        QVERIFY(items.StartPlaying(script));
        QVERIFY(items.Playing());
        QVERIFY(QTest::qWaitFor(rightSeen));
        items.StopPlaying();
        QVERIFY(!items.Playing());
    }

    // A session recorded in the window replays headlessly to the picture the window showed at
    // its end (the newest frame handed to its display, paused once the picture stands still),
    // on a program that prints the loop round, timer count and frame at which each pad change
    // was seen: the window's worker runs in calls of its own sizes and is paused at arbitrary
    // cycles, yet the replay, in frame-sized calls or 113-cycle ones, must agree.
    // The same script a frame later gives another picture: the comparison can fail. Running
    // ahead (frames run and taken back), fast-forward (no pacing) and the debugger watching
    // change nothing either, and Play Input in the window draws that picture once more.
    void aRecordingReplaysHeadlesslyToTheWindowsPicture_data() {
        QTest::addColumn<int>("runAhead");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<bool>("watched");
        QTest::newRow("as it comes") << 0 << false << false;
        QTest::newRow("two frames ahead") << 2 << false << false;
        QTest::newRow("fast forward") << 0 << true << false;
        QTest::newRow("debugger watching") << 0 << false << true;
    }
    void aRecordingReplaysHeadlesslyToTheWindowsPicture() {
        QFETCH(int, runAhead);
        QFETCH(bool, fast);
        QFETCH(bool, watched);
        Window().Options1->runAheadItems[runAhead]->trigger();
        if (fast) PceItem("&Fast Forward\tTab")->trigger();
        Window().OpenRom(RomPath("replay_timing"), TESSEL_ROM_DIR);
        QVERIFY(PceIsRomLoaded());
        QCOMPARE(PceRunAhead(), runAhead);
        if (watched) {
            // The event log's handlers in front of the ports, the viewers' snapshots and the
            // checked run loop of the code/data log and the profiler.
            TDebugMenu& debug = *Window().Debug1;
            debug.events()->show();
            debug.memory()->show();
            debug.debugger()->ToggleCodeDataLog();
            debug.debugger()->ToggleProfile();
            QVERIFY(EventLogIsOpen() && debug.CodeDataLogging() && debug.Profiling());
            QVERIFY(!PceIsPaused());
            Window().activateWindow(); // the keys count only there
            QVERIFY(QTest::qWaitForWindowActive(&Window()));
        }
        QTest::qWait(150);
        TRecordingItems& items = *Window().Recording1;
        QTemporaryDir files; // the rows' own
        auto Path = [&](const char* name) { return files.filePath(name); };
        QString script = Path("timed.txt");
        QVERIFY(items.StartRecording(script));
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Z, Qt::Key_Down, Qt::Key_X, Qt::Key_Left})
            QVERIFY(PressAndRelease(key));
        QVERIFY(WaitForStillPicture());
        PcePause();
        QVERIFY(items.StopRecording());
        QVERIFY(PceIsPaused());
        QImage shown = Window().DXDraw->Snapshot();
        PceResume();
        QString text = Text(script);
        QRegularExpressionMatch recorded = QRegularExpression("# (\\d+) frames recorded").match(text);
        QVERIFY2(recorded.hasMatch(), qPrintable(text));
        int frames = recorded.captured(1).toInt();
        QVERIFY2(text.count(QRegularExpression("^\\d+ 1:", QRegularExpression::MultilineOption)) == 5,
                 qPrintable(text));

        QImage replayed = HeadlessReplay(script, Path("replayed.png"), frames, CyclesPerFrame);
        QVERIFY(!replayed.isNull());
        QCOMPARE(replayed.size(), shown.size());
        QVERIFY2(replayed == shown, qPrintable(text));
        QCOMPARE(HeadlessReplay(script, Path("small.png"), frames, 113), shown);

        QString later = Path("later.txt");
        QVERIFY(QFile::copy(script + ".state", later + ".state"));
        QFile file(later);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(OneFrameLater(text).toUtf8());
        file.close();
        QImage shifted = HeadlessReplay(later, Path("later.png"), frames + 1, CyclesPerFrame);
        QVERIFY(!shifted.isNull());
        QVERIFY(shifted != shown);

        // Played in the window, the script draws the same picture again, over another one.
        QTest::keyPress(Window().DXDraw, Qt::Key_Up);
        QVERIFY(QTest::qWaitFor([&] { return Window().DXDraw->Snapshot() != shown; }));
        QTest::keyRelease(Window().DXDraw, Qt::Key_Up);
        QVERIFY(items.StartPlaying(script));
        PcePause();
        int32_t start = Vdc.FrameCounter; // as the state has it
        PceResume();
        auto FramesRun = [start] {
            PcePause();
            int32_t now = Vdc.FrameCounter;
            PceResume();
            return now - start;
        };
        // Looked at often: each look pauses the machine, and a pause must not cost the picture
        // run ahead of the frame it meets.
        QVERIFY(QTest::qWaitFor([&] { return FramesRun() > frames; }, 20000));
        QTest::qWait(100);
        QCOMPARE(Window().DXDraw->Snapshot(), shown);
        items.StopPlaying();
    }

    // A reset while recording ends the script there, and the window says so: the frames after
    // it ran on a machine the script's state cannot give. Its replay shows the picture the
    // window showed right before the reset.
    void aResetEndsTheRecordingWhereItHappened() {
        Window().OpenRom(RomPath("replay_timing"), TESSEL_ROM_DIR);
        QTest::qWait(150);
        TRecordingItems& items = *Window().Recording1;
        QString script = Path("reset.txt");
        QVERIFY(items.StartRecording(script));
        QVERIFY(PressAndRelease(Qt::Key_Right));
        QVERIFY(PressAndRelease(Qt::Key_Z));
        QVERIFY(WaitForStillPicture());
        PcePause();
        QImage shown = Window().DXDraw->Snapshot();
        PceItem("&Reset")->trigger();
        QVERIFY(!PceIsPaused());
        QVERIFY(PressAndRelease(Qt::Key_Down));
        Modals boxes;
        QVERIFY(items.StopRecording());
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }));
        QVERIFY2(boxes.texts.first().contains("reset"), qPrintable(boxes.texts.first()));
        QString text = Text(script);
        QVERIFY2(!text.contains("down"), qPrintable(text));
        QRegularExpressionMatch recorded = QRegularExpression("# (\\d+) frames recorded").match(text);
        QVERIFY2(recorded.hasMatch(), qPrintable(text));
        QCOMPARE(HeadlessReplay(script, Path("reset.png"), recorded.captured(1).toInt(), CyclesPerFrame),
                 shown);
    }
};

QTEST_MAIN(PlayTest)
#include "play_test.moc"
