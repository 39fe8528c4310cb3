// The game's cheats in the window: the RAM search finding a counter, the Cheats dialog, the
// per-game cheat file, and cheats across state loads and input recordings.
#include "Fixture.h"

#include "cpu/CPU.h"
#include "debug/RamSearch.h"
#include "emulation/Cheats.h"
#include "emulation/PCE.h"
#include "hosts/qt/Cheats.h"
#include "hosts/qt/CheatsDialog.h"
#include "hosts/qt/RamSearchDialog.h"
#include "hosts/qt/Recording.h"
#include "hosts/qt/SettingsStore.h"
#include "video/IO_Video.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

using namespace tessel;
using namespace tessel::test;

namespace {
// ram_counter's frame counter: work RAM offset 3, one more at every frame, shown as the scroll.
constexpr uint16_t CounterOffset = 3;

bool WriteText(const QString& name, const QByteArray& text) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The paused machine run here to the next frame's end, from wherever it stood. The game counts
// at the vertical blank, a line after a frame's end: from one frame's end to the next it counts
// once, from a moment past the blank not at all.
void RunFrame() {
    const int32_t frame = Vdc.FrameCounter;
    while (Vdc.FrameCounter == frame)
        PceRunHere(CyclesPerLine);
}

std::vector<std::string> Codes(const std::vector<TCheat>& cheats) {
    std::vector<std::string> codes;
    for (const TCheat& cheat : cheats)
        codes.push_back(CheatCode(cheat));
    return codes;
}
} // namespace

class CheatsTest : public QObject {
    Q_OBJECT
    QTemporaryDir settingsDir_, dir_;
    std::unique_ptr<Forms> forms_;
    TForm1& Window() { return *forms_->form1; }
    QString CheatFile() { return dir_.path() + "/ram_counter.pce.cht"; }
    void LoadCounter() {
        Window().OpenRom(RomPath("ram_counter"), TESSEL_ROM_DIR);
        QVERIFY(PceIsRomLoaded());
    }
    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        QTest::keyClick(Window().DXDraw, key, modifiers);
    }
    // A step of the search as the player makes it.
    static void Narrow(TRamSearchDialog& search, RamCompare compare, const QString& value = {}) {
        search.compare->setCurrentIndex(int(compare));
        search.against->setCurrentIndex(value.isEmpty() ? 0 : 1);
        search.value->setText(value);
        QTest::mouseClick(search.narrow, Qt::LeftButton);
    }

  private slots:
    void initTestCase() { UseScratchSettings(settingsDir_); }
    void init() {
        ClearSettings();
        QFile::remove(CheatFile());
        forms_ = std::make_unique<Forms>();
        forms_->form1->settings.saveStateDir = FromQString(dir_.path());
        QVERIFY(forms_->Start());
    }
    void cleanup() {
        forms_.reset();
        PceSetCheats({});
    }

    // It went up (not `down`, nor the bytes that stay), it went up again (not `halves`, which
    // stays every other frame), it holds the frames counted (not `twice`); Make Cheat keeps it.
    void theRamSearchFindsACounterInThreeSteps() {
        Shortcut(Qt::Key_F, Qt::ControlModifier); // no game yet: nothing to search
        for (QDialog* dialog : Window().findChildren<QDialog*>())
            QVERIFY(!dynamic_cast<TRamSearchDialog*>(dialog));
        LoadCounter();
        // Past the program's start: the game has counted its first frame, where `down` goes
        // from 0 to $FF (and would stay a candidate).
        QVERIFY(QTest::qWaitFor([] { return RamSnapshot()[CounterOffset] != 0; }));
        Shortcut(Qt::Key_P, Qt::ControlModifier); // paused: one frame between the steps
        QVERIFY(PceIsPaused());
        // A pause mostly finds the game at a frame's end, where the window waits for the next
        // frame's time, but now and then (more often on a busy machine) past the blank. From a
        // frame's end on, each frame run holds one count.
        RunFrame();
        Shortcut(Qt::Key_F, Qt::ControlModifier);
        TRamSearchDialog* search = nullptr;
        for (QDialog* dialog : Window().findChildren<QDialog*>())
            search = search ? search : dynamic_cast<TRamSearchDialog*>(dialog);
        QVERIFY(search && search->isVisible());
        QCOMPARE(search->count->text(), QString("no search yet"));
        QTest::mouseClick(search->newSearch, Qt::LeftButton);
        QCOMPARE(search->count->text(), QString("8192 candidates"));
        RunFrame();
        Narrow(*search, RamCompare::Greater);
        QVERIFY(search->Search().Candidates().size() >= 2);
        RunFrame();
        Narrow(*search, RamCompare::NotEqual);
        QCOMPARE(search->count->text(), QString("2 candidates"));
        const int counted = Vdc.Registers[BXR] & 0xFF; // the count the game shows, as its scroll
        Narrow(*search, RamCompare::Equal, QString("$%1").arg(counted, 0, 16));
        QCOMPARE(search->count->text(), QString("1 candidates"));
        QCOMPARE(search->candidates->item(0, 0)->text(), QString("0003"));
        QCOMPARE(search->candidates->item(0, 1)->text(), QString("1F0003"));

        search->candidates->selectRow(0);
        QVERIFY(search->cheatButton->isEnabled());
        QTest::mouseClick(search->cheatButton, Qt::LeftButton);
        const std::string code = CheatCode({WorkRamAddress(CounterOffset), uint8_t(counted), -1});
        QCOMPARE(Codes(PceCheats()), std::vector<std::string>{code});
        QVERIFY2(Text(CheatFile()).contains(QString("on %1 RAM 0003\n").arg(code.c_str())),
                 qPrintable(Text(CheatFile())));
        RunFrame();
        const int frozen = Vdc.Registers[BXR] & 0xFF;
        for (int frame = 0; frame < 3; ++frame) { // the byte written at every frame's start
            RunFrame();
            QCOMPARE(int(WorkRam[CounterOffset]), counted);
            QCOMPARE(Vdc.Registers[BXR] & 0xFF, frozen); // what the game shows stands still
        }
    }

    // The snapshots of a search made while the game runs are taken with the machine parked,
    // which then runs on.
    void theRamSearchWorksWhileTheGameRuns() {
        LoadCounter();
        TRamSearchDialog& search = Window().Cheats1->OpenRamSearch();
        search.width->setCurrentIndex(int(RamWidth::Word));
        QTest::mouseClick(search.newSearch, Qt::LeftButton);
        QCOMPARE(search.Search().Candidates().size(), size_t(8191));
        // The game runs on until it has counted, however slowly a busy machine runs it.
        const auto counted = uint8_t(search.Search().Value(CounterOffset));
        QVERIFY(QTest::qWaitFor([counted] { return RamSnapshot()[CounterOffset] != counted; }));
        Narrow(search, RamCompare::NotEqual);
        QVERIFY(!PceIsPaused());
        const std::vector<uint16_t>& found = search.Search().Candidates();
        QVERIFY(std::find(found.begin(), found.end(), CounterOffset) != found.end());
        QVERIFY(found.size() < 10);
        Narrow(search, RamCompare::Equal, "65536"); // more than a word holds: refused
        QVERIFY(search.count->text().contains("is not a value of 16 bits"));
    }

    // The file beside the states: good lines taken (on or off), bad ones named with their line
    // number in the status bar and skipped.
    void theCheatFileLoadsWithTheGameAndBadLinesAreSkipped() {
        QVERIFY(WriteText(CheatFile(), "# kept by hand\n"
                                       "on 1F0010:34 Lives\n"
                                       "on 0E000:00 In ROM\n"
                                       "off 1F0011:01:02 Timer\n"
                                       "maybe 1F0012:00\n"
                                       "\n"
                                       "on 1F0013:100 Too big\n"));
        LoadCounter();
        const std::vector<TCheatEntry>& entries = Window().Cheats1->Entries();
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0].name, std::string("Lives"));
        QVERIFY(!entries[1].enabled);
        QCOMPARE(Codes(PceCheats()), std::vector<std::string>{"1F0010:34"});
        const QString shown = Window().statusBar()->currentMessage();
        for (int line : {3, 5, 7})
            QVERIFY2(shown.contains(QString("ram_counter.pce.cht:%1:").arg(line)), qPrintable(shown));
        QVERIFY2(!shown.contains(".cht:2:") && !shown.contains(".cht:4:"), qPrintable(shown));
        PcePause();
        RunFrame();
        QCOMPARE(int(WorkRam[0x10]), 0x34);
    }

    // Add (through its own small dialog, where a refused code stays with the reason), edit,
    // switch off and on, remove: each in effect at once and written to the file.
    void theCheatsDialogAddsEditsSwitchesAndRemoves() {
        LoadCounter();
        QStringList seen;
        bool done = false;
        QTimer driver;
        driver.callOnTimeout([&] {
            auto* dialog = dynamic_cast<TCheatsDialog*>(QApplication::activeModalWidget());
            if (!dialog || done) return;
            done = true;
            QVERIFY(PceIsPaused()); // the game waits while the list is changed
            // The Add button's dialog: a code in ROM is refused, then a good one taken.
            QTimer::singleShot(0, [&] {
                QWidget* ask = QApplication::activeModalWidget();
                auto fields = ask->findChildren<QLineEdit*>();
                fields[0]->setText("E000:12");
                fields[1]->setText("Nine lives");
                QTest::keyClick(fields[0], Qt::Key_Return);
                for (QLabel* label : ask->findChildren<QLabel*>())
                    seen << label->text();
                QVERIFY(ask->isVisible());
                fields[0]->setText("1F0020:09");
                QTest::keyClick(fields[0], Qt::Key_Return);
            });
            QTest::mouseClick(dialog->add, Qt::LeftButton);
            QCOMPARE(Codes(PceCheats()), std::vector<std::string>{"1F0020:09"});
            QString error;
            QVERIFY(dialog->AddCheat("1F0021:01:00", "Stop the clock", error));
            QVERIFY(!dialog->AddCheat("1F0022:1FF", "", error));
            QVERIFY2(error.contains("more than $FF"), qPrintable(error));
            QVERIFY(dialog->EditCheat(0, "1F0020:63", "Ninety-nine lives", error));
            QCOMPARE(dialog->table->item(0, 1)->text(), QString("1F0020:63"));
            dialog->table->item(1, 0)->setCheckState(Qt::Unchecked);
            QCOMPARE(Codes(PceCheats()), std::vector<std::string>{"1F0020:63"});
            dialog->table->item(1, 0)->setCheckState(Qt::Checked);
            QCOMPARE(Codes(PceCheats()), (std::vector<std::string>{"1F0020:63", "1F0021:01:00"}));
            QCOMPARE(Text(CheatFile()).count('\n'), 3); // the heading and the two cheats
            dialog->table->selectRow(0);
            QTest::mouseClick(dialog->remove, Qt::LeftButton);
            QCOMPARE(dialog->table->rowCount(), 1);
            dialog->accept();
        });
        driver.start(5);
        Shortcut(Qt::Key_H, Qt::ControlModifier);
        QVERIFY(done);
        QVERIFY(!PceIsPaused());
        QVERIFY2(seen.join(' ').contains("in ROM"), qPrintable(seen.join('|')));
        QCOMPARE(Codes(PceCheats()), std::vector<std::string>{"1F0021:01:00"});
        const QString file = Text(CheatFile());
        QVERIFY2(file.contains("on 1F0021:01:00 Stop the clock\n") && !file.contains("1F0020"),
                 qPrintable(file));
    }

    // A state holds what the cheats wrote, not the cheats: loading one leaves them on.
    void aStateLoadedKeepsTheCheatsOn() {
        LoadCounter();
        Window().Cheats1->Add({WorkRamAddress(0x40), 0x77, -1}, "Marker");
        QTest::qWait(50);
        Shortcut(Qt::Key_F2, Qt::NoModifier);
        QVERIFY(QFileInfo::exists(Window().StateFileName()));
        Shortcut(Qt::Key_F3, Qt::NoModifier);
        QCOMPARE(Codes(PceCheats()), std::vector<std::string>{"1F0040:77"});
        PcePause();
        WorkRam[0x40] = 0;
        RunFrame();
        QCOMPARE(int(WorkRam[0x40]), 0x77);
    }

    // The script names the cheats in effect when it was recorded, and playing it puts those in
    // effect, in place of the game's, until it stops.
    void aRecordingNamesTheCheatsItWasMadeWith() {
        LoadCounter();
        TRecordingItems& recording = *Window().Recording1;
        Window().Cheats1->Add({WorkRamAddress(0x41), 0x05, 0x00}, "Once");
        const QString script = dir_.path() + "/cheats.txt";
        QVERIFY(recording.StartRecording(script));
        QTest::qWait(50);
        QVERIFY(recording.StopRecording());
        QVERIFY2(Text(script).contains("# cheat 1F0041:05:00\n"), qPrintable(Text(script)));
        Window().Cheats1->Add({WorkRamAddress(0x42), 0x01, -1}, "Added since");
        QVERIFY(recording.StartPlaying(script));
        QCOMPARE(Codes(PceCheats()), std::vector<std::string>{"1F0041:05:00"});
        recording.StopPlaying();
        QCOMPARE(Codes(PceCheats()), (std::vector<std::string>{"1F0041:05:00", "1F0042:01"}));
    }
};

QTEST_MAIN(CheatsTest)
#include "cheats_test.moc"
