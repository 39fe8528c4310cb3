// The Debug menu's windows on the real main window and machine: the debugger on Ctrl+D with the
// registers of the paused machine, a breakpoint set in the dialog that stops the machine and
// opens the debugger at the instruction, stepping with the keys, a broken processor, memory
// edits, and the tile and sprite viewers compared with reference pictures of a test program.
#include "Fixture.h"

#include "cpu/CPU.h"
#include "debug/CodeDataLog.h"
#include "debug/Debugger.h"
#include "emulation/PCE.h"
#include "hosts/qt/PlaySpeed.h"
#include "hosts/qt/debug/BreakpointsDialog.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "hosts/qt/debug/DebuggerWindow.h"
#include "hosts/qt/debug/EventWindow.h"
#include "hosts/qt/debug/MemoryWindow.h"
#include "hosts/qt/debug/SoundWindow.h"
#include "hosts/qt/debug/VideoWindow.h"
#include "io/Clock.h"
#include "sound/IO_Sound.h"
#include "video/IO_Video.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTableWidget>

using namespace tessel;
using namespace tessel::test;

namespace {

uint16_t Label(const TDebugMenu& menu, const char* name) {
    const TSymbol* symbol = menu.symbols().Find(name);
    return symbol ? symbol->address : 0;
}

// A picture against its reference; a mismatch leaves the picture made beside the test for a
// person to look at.
bool SameAsReference(const QImage& image, const QString& name) {
    QImage reference(QString(TESSEL_SOURCE_DIR) + "/tests/reference/" + name);
    bool same = !reference.isNull() && reference.convertToFormat(QImage::Format_RGB32) ==
                                           image.convertToFormat(QImage::Format_RGB32);
    if (!same) image.save(QString("actual_") + name);
    return same;
}

} // namespace

class DebugTest : public QObject {
    Q_OBJECT
    QTemporaryDir settingsDir_;
    std::unique_ptr<Forms> forms_;
    TForm1& Window() { return *forms_->form1; }
    TDebugMenu& Menu() { return *Window().Debug1; }
    TDebuggerWindow& Debugger() { return *Menu().debugger(); }
    void Open(const char* rom) {
        Window().OpenRom(RomPath(rom), TESSEL_ROM_DIR);
        QVERIFY(PceIsRomLoaded());
        QVERIFY(!PceIsPaused());
    }
    void OpenDebugger() {
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        QTest::keyClick(Window().DXDraw, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return Debugger().isVisible(); }));
    }
    QString Register(const QString& name) {
        for (const QString& line : Debugger().RegistersText().split('\n'))
            if (line.startsWith(name + " ")) return line.mid(name.size()).trimmed();
        return {};
    }
    // The disassembly line the program counter marks.
    QString CurrentLine() {
        for (const QString& line : Debugger().DisassemblyLines())
            if (line.startsWith('>')) return line;
        return {};
    }
    bool WaitForStop() {
        return QTest::qWaitFor([] { return PceIsPaused(); }) &&
               QTest::qWaitFor([&] { return Debugger().StatusText() != "Running"; });
    }

  private slots:
    void initTestCase() { UseScratchSettings(settingsDir_); }
    void init() {
        ClearSettings();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/breakpoints")
            .removeRecursively();
        forms_ = std::make_unique<Forms>();
        QVERIFY(forms_->Start());
    }
    void cleanup() {
        forms_.reset();
        DebugClearBreakpoints();
        CpuSetStopOnUndefined(false);
    }

    void ctrlDOpensTheDebuggerOnThePausedMachine() {
        Open("debug_steps");
        OpenDebugger();
        QVERIFY(PceIsPaused());
        QVERIFY(Window().Pause1->isChecked());
        TCpuRegisters r = CpuGetRegisters();
        QCOMPARE(Register("PC"), QString::asprintf("%04X", r.pc));
        QCOMPARE(Register("A"), QString::asprintf("%02X", r.a));
        QCOMPARE(Register("S"), QString::asprintf("%02X", r.s));
        QCOMPARE(Register("MPR7"), QString("00  E000-FFFF"));
        QCOMPARE(Register("MPR1"), QString("F8  2000-3FFF"));
        QVERIFY2(CurrentLine().contains(QString::asprintf("%04X", r.pc)), qPrintable(CurrentLine()));
        // The program's labels name its lines and operands.
        QStringList lines = Debugger().DisassemblyLines();
        QVERIFY2(lines.join('\n').contains("JSR outer") || lines.join('\n').contains("main_loop:") ||
                     lines.join('\n').contains("timer_irq:"),
                 qPrintable(lines.join('\n')));
    }

    void breakpointFromTheDialogStopsAtTheInstructionAndTheKeysStep() {
        Open("debug_steps");
        OpenDebugger();
        const uint16_t after = Label(Menu(), "after_call");
        QVERIFY(after != 0);
        {
            TBreakpointsDialog dialog(Menu(), &Debugger());
            dialog.kind()->setCurrentIndex(0);
            dialog.first()->setText("main_loop");
            QVERIFY(dialog.AddFromFields());
            dialog.first()->setText("nonsense!");
            QVERIFY(!dialog.AddFromFields());
            QCOMPARE(dialog.list()->count(), 1);
            QCOMPARE(dialog.list()->item(0)->text(),
                     QString::asprintf("exec %04X (main_loop)", Label(Menu(), "main_loop")));
        }
        Debugger().Continue();
        QVERIFY(WaitForStop());
        QVERIFY2(Debugger().StatusText().startsWith("Breakpoint: exec"), qPrintable(Debugger().StatusText()));
        QCOMPARE(Register("PC"), QString::asprintf("%04X", Label(Menu(), "main_loop")));
        QVERIFY(CurrentLine().startsWith(QString::asprintf(">* %04X", Label(Menu(), "main_loop"))));

        // F11 twice: over LDA #$12, into JSR outer; Shift+F11 out of it; F10 over the next.
        QTest::keyClick(&Debugger(), Qt::Key_F11);
        QVERIFY(WaitForStop());
        QTest::keyClick(&Debugger(), Qt::Key_F11);
        QVERIFY(WaitForStop());
        QCOMPARE(Debugger().StatusText(), QString("Stepped"));
        QCOMPARE(Register("PC"), QString::asprintf("%04X", Label(Menu(), "outer")));
        QTest::keyClick(&Debugger(), Qt::Key_F11, Qt::ShiftModifier);
        QVERIFY(WaitForStop());
        QCOMPARE(Register("PC"), QString::asprintf("%04X", after));
        // The trace from the window: the instructions that ran while it was on, with labels.
        QTemporaryDir traceDir;
        QVERIFY(Debugger().StartTrace(traceDir.filePath("trace.txt")));
        QTest::keyClick(&Debugger(), Qt::Key_F10);
        QVERIFY(WaitForStop());
        QCOMPARE(Register("PC"), QString::asprintf("%04X", after + 3));
        Debugger().StopTrace();
        QFile trace(traceDir.filePath("trace.txt"));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        QString traced = QString::fromLatin1(trace.readAll());
        QVERIFY2(traced.startsWith(QString::asprintf("%04X  8D 00 23", after)) &&
                     traced.contains("STA $2300") && traced.count('\n') == 1,
                 qPrintable(traced));
        // The ROM's breakpoints are kept: loaded again in a new window, the ROM stops at them.
        forms_.reset();
        DebugClearBreakpoints();
        forms_ = std::make_unique<Forms>();
        QVERIFY(forms_->Start());
        Window().OpenRom(RomPath("debug_steps"), TESSEL_ROM_DIR);
        QVERIFY(QTest::qWaitFor([&] { return Debugger().isVisible(); }));
        QVERIFY(WaitForStop());
        QCOMPARE(DebugBreakpoints().size(), size_t{1});
        QCOMPARE(Register("PC"), QString::asprintf("%04X", Label(Menu(), "main_loop")));
    }

    void disassemblyScrollsThroughTheWholeSpaceWithSourceLines() {
        Open("debug_steps");
        OpenDebugger();
        QStringList lines = Debugger().DisassemblyLines();
        QVERIFY(lines.size() > 8000);
        QVERIFY2(lines.mid(0, 2).join('\n').contains(" 0000  "), qPrintable(lines.mid(0, 2).join('\n')));
        QVERIFY2(lines.last().contains(" FFF"), qPrintable(lines.last()));
        // The first instruction of the main loop, its source line and that line's text.
        QFile source(QString(TESSEL_SOURCE_DIR) + "/tests/roms/debug_steps.s");
        QVERIFY(source.open(QIODevice::ReadOnly));
        int number = QString::fromLatin1(source.readAll()).split('\n').indexOf("    lda #$12") + 1;
        QVERIFY(number > 0);
        QString expected = QString("debug_steps.s:%1  lda #$12").arg(number);
        const uint16_t loop = Label(Menu(), "main_loop");
        // Far away first, then back: the view scrolls to each.
        Debugger().SelectAddress(0x0000);
        QVERIFY2(Debugger().VisibleLines().join('\n').contains(" 0000  "),
                 qPrintable(Debugger().VisibleLines().join('\n')));
        QVERIFY(!Debugger().VisibleLines().join('\n').contains(expected));
        Debugger().SelectAddress(loop);
        QString line = Debugger().CursorLine();
        QVERIFY2(line.contains(QString::asprintf("%04X  A9 12", loop)) && line.contains("LDA #$12") &&
                     line.endsWith(expected),
                 qPrintable(line));
        QVERIFY(Debugger().VisibleLines().contains(line));
        QVERIFY(Debugger().VisibleLines().contains("        main_loop:"));
    }

    void conditionalBreakpointStopsOnlyWhenItHoldsAndTheWatchAndCallStackFollow() {
        Open("debug_steps");
        OpenDebugger();
        Debugger().AddWatch("[$2000]");
        Debugger().AddWatch("a + ");
        {
            TBreakpointsDialog dialog(Menu(), &Debugger());
            dialog.kind()->setCurrentIndex(0);
            dialog.first()->setText("inner");
            dialog.condition()->setText("[$2000] == $40 &&");
            QVERIFY(!dialog.AddFromFields()); // does not compile
            dialog.condition()->setText("[$2000] == $40");
            dialog.hits()->setText("x");
            QVERIFY(!dialog.AddFromFields());
            dialog.hits()->clear();
            QVERIFY(dialog.AddFromFields());
            QCOMPARE(dialog.list()->count(), 1);
            QCOMPARE(dialog.list()->item(0)->text(),
                     QString::asprintf("exec %04X if [$2000] == $40 (inner)", Label(Menu(), "inner")));
        }
        Debugger().Continue();
        QVERIFY(WaitForStop());
        QCOMPARE(Register("PC"), QString::asprintf("%04X", Label(Menu(), "inner")));
        QCOMPARE(int(WorkRam[0]), 0x40);
        QCOMPARE(DebugHitCount(0), 1u);
        QStringList watches = Debugger().WatchLines();
        QCOMPARE(watches.size(), 2);
        QCOMPARE(watches[0], QString("[$2000] = $40 (64)"));
        QVERIFY2(watches[1].startsWith("a +: "), qPrintable(watches[1]));
        // inner is called from outer, which main_loop called.
        QStringList calls = Debugger().CallStackLines();
        QVERIFY2(calls.size() == 2 && calls[0].startsWith("inner  (called from $") &&
                     calls[1].startsWith(
                         QString::asprintf("outer  (called from $%04X)", Label(Menu(), "main_loop") + 2)),
                 qPrintable(calls.join(" | ")));
    }

    void steppingBackAFrameShowsThePictureOfTheFrameBefore() {
        Open("frame_scroll");               // the picture scrolls by a dot every frame
        Window().Speed1->FastForward(true); // unpaced: no frame is skipped for being late
        OpenDebugger();
        const TSymbol* handler = Menu().symbols().Find("mid_frame");
        QVERIFY(handler);
        TBreakpoint b;
        b.first = b.last = handler->address;
        Menu().WithPaused([&] { DebugAddBreakpoint(b); });
        auto stopAtTheHandler = [&] {
            Debugger().Continue();
            return WaitForStop() && CpuGetRegisters().pc == handler->address;
        };
        // Stopped there until the history kept since the debugger opened reaches two frames
        // back: a rerun from a moment kept inside the frame stepped back into draws only the
        // lines below it, and the history may begin mere cycles before the first stop.
        int stops = 0;
        do
            QVERIFY(stopAtTheHandler());
        while (ClockNow() - Menu().travel().Oldest() < 2 * CyclesPerFrame && ++stops < 10);
        QVERIFY(stopAtTheHandler());
        const uint8_t frame = WorkRam[0];
        QImage before = Window().DXDraw->Snapshot();
        QVERIFY(stopAtTheHandler());
        QCOMPARE(int(WorkRam[0]), (frame + 1) & 0xFF);
        QImage after = Window().DXDraw->Snapshot();
        QVERIFY(!before.isNull() && before != after);
        // The keys step back an instruction too.
        const int64_t stopped = ClockNow();
        QTest::keyClick(&Debugger(), Qt::Key_F11, Qt::ControlModifier);
        QCOMPARE(Debugger().StatusText(), QString("Back one instruction"));
        QVERIFY(ClockNow() < stopped && ClockNow() > stopped - 64);
        // A frame back: the frame before is on the screen again, its count in work RAM.
        QTest::keyClick(&Debugger(), Qt::Key_F9, Qt::ControlModifier);
        QCOMPARE(Debugger().StatusText(), QString("Back one frame"));
        QVERIFY(QTest::qWaitFor([&] { return Window().DXDraw->Snapshot() == before; }));
        QCOMPARE(int(WorkRam[0]), int(frame));
        Window().Speed1->FastForward(false);
    }

    void codeDataLogAndProfileFollowTheRun() {
        Open("code_data");
        OpenDebugger();
        const uint16_t table = Label(Menu(), "table"), never = Label(Menu(), "never");
        QVERIFY(table != 0 && never != 0);
        // Before any logging the table's bytes are decoded as instructions.
        QVERIFY2(!Debugger().DisassemblyLines().join('\n').contains(
                     QString::asprintf(" %04X  01                    .byte $01", table)),
                 "logged before logging");
        Debugger().ToggleCodeDataLog();
        Debugger().ToggleProfile();
        Debugger().Continue();
        QTest::qWait(200);
        Debugger().Pause();
        QVERIFY(PceIsPaused());
        QStringList lines = Debugger().DisassemblyLines();
        for (int i = 0; i < 4; ++i)
            QVERIFY2(lines.join('\n').contains(QString::asprintf(" %04X  %02X                    .byte $%02X",
                                                                 table + i, i + 1, i + 1)),
                     qPrintable(QString::number(i)));
        QVERIFY(lines.join('\n').contains(QString::asprintf(" %04X  E6 00                 INC", never)));
        QStringList profile = Debugger().ProfileLines();
        QVERIFY2(!profile.isEmpty() && profile[0].startsWith("@wait "), qPrintable(profile.join('\n')));
        QTemporaryDir dir;
        QVERIFY(Debugger().SaveCodeDataLog(dir.filePath("code_data.cdl")));
        QFile saved(dir.filePath("code_data.cdl"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QByteArray flags = saved.readAll();
        QCOMPARE(flags.size(), int(PceRomBankCount()) * 8192);
        QCOMPARE(int(flags[table - 0xE000]), int(TCodeDataLog::Data));
        QCOMPARE(int(flags[never - 0xE000]), 0);
        Debugger().ToggleCodeDataLog();
        Debugger().ToggleProfile();
    }

    void brokenProcessorOpensTheDebuggerAtTheBadOpcode() {
        CpuSetStopOnUndefined(true);
        Open("debug_steps");
        Menu().WithPaused([] { WorkRam[1] = 1; }); // go_bad
        Modals boxes;
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }));
        QCOMPARE(boxes.texts, QStringList{"CPU Broken. Paused"});
        QVERIFY(Debugger().isVisible());
        QCOMPARE(Debugger().StatusText(),
                 QString::asprintf("CPU Broken at %04X (opcode 0B)", Label(Menu(), "bad")));
    }

    void memoryEditsReachTheMachineAndSearchFindsBytes() {
        Open("debug_report");
        QVERIFY(QTest::qWaitFor([] { return WorkRam[0x1FFF] == 0 && WorkRam[0x2FF] == (0xFF ^ 0x5A); }));
        TMemoryWindow& memory = *Menu().memory();
        memory.ShowRegion(MemoryRegion::WorkRam);
        memory.show(); // its snapshot follows the running machine from here
        QVERIFY(QTest::qWaitFor([&] { return memory.ByteAt(0x2FF) == (0xFF ^ 0x5A); }));
        QCOMPARE(memory.ByteAt(0x200), 0x5A);
        QCOMPARE(memory.Search("5B 58"), 0x201); // bytes 1 and 2 of the pattern
        QCOMPARE(memory.SelectedOffset(), 0x201);
        // An edit through the table's cell reaches work RAM, said as a change from outside (an
        // input recording ends there, the debugger's history starts there).
        const uint32_t changes = PceOutsideChanges();
        memory.table()->item(0x300 / 16, 0)->setText("A7");
        QCOMPARE(int(WorkRam[0x300]), 0xA7);
        QCOMPARE(PceOutsideChanges(), changes + 1);
        memory.ShowRegion(MemoryRegion::Vram);
        QCOMPARE(memory.ByteAt(2 * 5), 5 ^ 0xC3);
        QVERIFY(memory.Edit(2 * 7 + 1, 0x12));
        QCOMPARE(int(tessel::Vram[7] >> 8), 0x12);
        memory.ShowRegion(MemoryRegion::RomBank, 0);
        QCOMPARE(memory.ByteAt(0), 0x78); // SEI, the program's first instruction
    }

    void tileAndSpriteViewersDrawTheTestProgramsPatterns() {
        Open("video_sprites");
        QVERIFY(WaitForFrame(18)); // well past the program's setting up
        Menu().Pause();
        // Tiles 256 and 257 (row 8 of the sheet) in palettes 0 and 1; sprite patterns 256-263
        // (row 8) in sprite palettes 0 and 1.
        QImage tiles(16, 16, QImage::Format_RGB32), patterns(128, 32, QImage::Format_RGB32);
        for (int palette = 0; palette < 2; ++palette) {
            QImage sheet = TVideoWindow::TilesImage(Menu().Snapshot(), palette);
            QCOMPARE(sheet.size(), QSize(256, 512));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    tiles.setPixel(x, palette * 8 + y, sheet.pixel(x, 64 + y));
            QImage sprites = TVideoWindow::SpritePatternsImage(Menu().Snapshot(), palette);
            QCOMPARE(sprites.size(), QSize(512, 256));
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 128; ++x)
                    patterns.setPixel(x, palette * 16 + y, sprites.pixel(x, 128 + y));
        }
        QVERIFY(SameAsReference(tiles, "debug_tiles.png"));
        QVERIFY(SameAsReference(patterns, "debug_patterns.png"));
        // The window shows them in its tabs and the sprite table lists the program's sprites.
        TVideoWindow& video = *Menu().video();
        video.Show(VideoView::Sprites);
        QCOMPARE(video.sprites()->item(0, 3)->text(), QString("16x16"));
        QVERIFY(!video.sprites()->item(0, 0)->icon().isNull());
        video.Show(VideoView::Registers);
        QVERIFY(video.registers()->rowCount() > 15);
        QCOMPARE(video.registers()->item(2, 0)->text(), QString("CR"));
        QVERIFY(video.registers()->item(2, 1)->text().contains("background on, sprites on"));
    }

    void eventViewerMarksTheLinesTheProgramWritesBxrOn() {
        Open("event_lines");
        TEventWindow& events = *Menu().events();
        events.show();
        QVERIFY(QTest::qWaitFor([&] { return events.FrameShown() >= 0; }));
        // The video controller's marks lie on lines 30, 90 and 150 (BXR, then RCR for the
        // next match), and nowhere else.
        const QImage& image = events.image();
        QCOMPARE(image.height(), 263);
        const QRgb video = TEventWindow::KindColour(EventKind::Video).rgb();
        QList<int> marked;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == video) {
                    marked << y;
                    break;
                }
        QCOMPARE(marked, (QList<int>{30, 90, 150}));
        // The list says what each was.
        QStringList listed;
        for (int i = 0; i < events.list()->count(); ++i)
            listed << events.list()->item(i)->text();
        for (const char* text :
             {"line  30 dot", "VDC BXR low = $1E", "VDC BXR low = $5A", "VDC BXR low = $96"})
            QVERIFY2(listed.join('\n').contains(text), text);
        // Closed, the log stops.
        events.hide();
        QVERIFY(!EventLogIsOpen());
    }

    void soundViewerShowsTheChannels() {
        Open("sound_tone");
        Menu().WithPaused([] { WorkRam[0] = 1; }); // a 440 Hz tone on channel 0
        QVERIFY(QTest::qWaitFor([] { return WorkRam[1] == 1 && (Sound.Channels[0].Control & ChannelOn); }));
        Menu().Pause();
        TSoundWindow& sound = *Menu().sound();
        sound.show();
        const SoundState& shown = Menu().Snapshot().sound;
        QString text = TSoundWindow::ChannelText(shown, 0);
        QVERIFY2(text.contains("channel 0  on ") && text.contains("period  254") &&
                     text.contains("440.4 Hz") && text.contains("balance L15 R15"),
                 qPrintable(text));
        QVERIFY2(TSoundWindow::ChannelText(shown, 2).contains("channel 2  off"),
                 qPrintable(TSoundWindow::ChannelText(shown, 2)));
        QVERIFY2(TSoundWindow::LfoText(shown).startsWith("main balance L15 R15"),
                 qPrintable(TSoundWindow::LfoText(shown)));
    }
};

QTEST_MAIN(DebugTest)
#include "debug_test.moc"
