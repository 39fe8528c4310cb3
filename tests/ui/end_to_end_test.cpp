// The program as a player meets it, under a real X server (Xvfb, no window manager): the demo
// runs, a menu opened with the mouse and closed with Escape leaves the keys to the game, holding
// Right moves the ball, the View menu works from the keyboard, Alt+Enter gives a full-screen
// window. xdotool types, clicks and lists the program's windows; ImageMagick's import takes the
// screenshots, which stay in the build folder for a person to look at.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QStringList& arguments) {
    return Output("xdotool", arguments);
}

// The centre of the demo's red ball in a screenshot (its red, not the title's orange).
std::optional<QPoint> Ball(const QImage& shot) {
    qint64 sx = 0, sy = 0, count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QRgb p = shot.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80) {
                sx += x;
                sy += y;
                ++count;
            }
        }
    if (count < 20) return std::nullopt;
    return QPoint(int(sx / count), int(sy / count));
}

QRect Geometry(const QString& window) {
    QString text = Xdotool({"getwindowgeometry", window});
    auto position = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(text);
    auto size = QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(text);
    if (!position.hasMatch() || !size.hasMatch()) return {};
    return {position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
            size.captured(2).toInt()};
}
} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QProcess tessel_;
    QString window_;
    QString shots_ = QDir::currentPath();

    QString FindWindow(const QString& name) {
        for (int tries = 0; tries < 100; ++tries) {
            QString found = Xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"});
            if (!found.isEmpty()) return found.split('\n').first();
            QTest::qWait(100);
        }
        return {};
    }
    QImage Shot(const QString& name, const QString& window = "root") {
        QString file = shots_ + "/" + name + ".png";
        QFile::remove(file);
        Output("import", {"-window", window, file});
        return QImage(file);
    }
    // Each key in turn, with time for the program to answer (open a menu, say) in between.
    void Key(const QString& keys) {
        for (const QString& key : keys.split(' ')) {
            Xdotool({"key", key});
            QTest::qWait(150);
        }
    }
    // Whether a menu is open: the program shows a second window of its own then.
    bool MenuOpen() {
        QString pid = QString::number(tessel_.processId());
        return Xdotool({"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts).size() > 1;
    }

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("QT_QPA_PLATFORM", "xcb");
        tessel_.setProcessEnvironment(env);
        tessel_.setProcessChannelMode(QProcess::ForwardedChannels);
        tessel_.start(TESSEL_PROGRAM, {QString(TESSEL_ROM_DIR) + "/demo.pce"});
        QVERIFY(tessel_.waitForStarted());
        window_ = FindWindow("Tessel");
        QVERIFY2(!window_.isEmpty(), "no Tessel window");
        QTest::qWait(1000); // the demo runs
    }

    void aMenuClosedWithEscapeLeavesTheKeysToTheGame() {
        Xdotool({"mousemove", "--window", window_, "18", "8", "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(MenuOpen(), 5000);
        QTest::qWait(300); // shown on the screen a moment before it has the keyboard, as for a person
        Shot("menu-open");
        Key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(!MenuOpen(), 5000);
        std::optional<QPoint> before = Ball(Shot("ball-before", window_));
        QVERIFY(before);
        Xdotool({"keydown", "Right"});
        QTest::qWait(600);
        Xdotool({"keyup", "Right"});
        QTest::qWait(200);
        std::optional<QPoint> after = Ball(Shot("ball-after", window_));
        QVERIFY(after);
        QVERIFY2(after->x() > before->x() + 20,
                 qPrintable(QString("the ball went from x %1 to %2").arg(before->x()).arg(after->x())));
        QVERIFY(qAbs(after->y() - before->y()) < 4);
        Key("Return"); // button II for the game, no menu item
        QTest::qWait(300);
        QVERIFY(!MenuOpen());
    }

    void theViewMenuWorksFromTheKeyboard() {
        // Alt opens the first menu; Right twice is View, its first item the window sizes.
        Key("alt");
        QTRY_VERIFY_WITH_TIMEOUT(MenuOpen(), 5000);
        QTest::qWait(300);
        Key("Right Right Right Down Down Return");
        QTest::qWait(500);
        QRect window = Geometry(window_);
        // Three times the demo's 256 x 224 picture at 8:7 dots, below the menu bar and above the
        // status bar.
        QVERIFY2(window.width() == 878, qPrintable(QString::number(window.width())));
        QVERIFY(window.height() > 672 && window.height() < 672 + 100);
        Shot("window-3x-television", window_);
    }

    // View > Scanlines > 50% (by the items' letters) darkens every third row of the picture at 3x.
    void scanlinesDarkenTheWindowAtThreeTimes() {
        auto darkRows = [this](const QString& name) {
            QImage shot = Shot(name, window_);
            auto rowSum = [&](int y) {
                qint64 sum = 0;
                for (int x = 0; x < shot.width(); ++x)
                    sum += qRed(shot.pixel(x, y)) + qGreen(shot.pixel(x, y)) + qBlue(shot.pixel(x, y));
                return sum;
            };
            int rows = 0;
            for (int y = 1; y < shot.height(); ++y)
                rows += rowSum(y) > 1000 && rowSum(y) * 4 < rowSum(y - 1) * 3;
            return rows;
        };
        Key("alt");
        QTRY_VERIFY_WITH_TIMEOUT(MenuOpen(), 5000);
        QTest::qWait(300);
        Key("Right Right n 5");
        QTest::qWait(500);
        int dark = darkRows("window-3x-scanlines");
        QVERIFY2(dark > 150, qPrintable(QString("%1 darkened rows").arg(dark))); // of 224 lines
        Key("alt");
        QTRY_VERIFY_WITH_TIMEOUT(MenuOpen(), 5000);
        QTest::qWait(300);
        Key("Right Right n o");
        QTest::qWait(500);
        dark = darkRows("window-3x-no-scanlines");
        QVERIFY2(dark < 20, qPrintable(QString("%1 darkened rows").arg(dark)));
    }

    void theInputDialogOpensFromItsShortcut() {
        Key("ctrl+i");
        QString dialog = FindWindow("Input");
        QVERIFY(!dialog.isEmpty());
        QTest::qWait(300);
        Shot("input-dialog", dialog);
        Key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(Xdotool({"search", "--onlyvisible", "--name", "^Input$"}).isEmpty(), 5000);
    }

    // Ctrl+F opens the RAM search, Alt+N there takes the first snapshot; Ctrl+H the Cheats
    // dialog, where Alt+A adds a cheat.
    void theRamSearchAndTheCheatsOpenFromTheirShortcuts() {
        Key("ctrl+f");
        QString search = FindWindow("RAM Search");
        QVERIFY(!search.isEmpty());
        QTest::qWait(300);
        Key("alt+n");
        QTest::qWait(300);
        Shot("ram-search", search);
        Key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(Xdotool({"search", "--onlyvisible", "--name", "^RAM Search$"}).isEmpty(),
                                 5000);
        Key("ctrl+h");
        QString cheats = FindWindow("Cheats");
        QVERIFY(!cheats.isEmpty());
        QTest::qWait(300);
        Key("alt+a");
        QVERIFY(!FindWindow("Add Cheat").isEmpty());
        QTest::qWait(300);
        Key("ctrl+a");
        Xdotool({"type", "1F1F00:2A"});
        Key("Tab");
        Xdotool({"type", "Unused byte"});
        Key("Return");
        QTest::qWait(300);
        Shot("cheats-dialog", cheats);
        Key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(Xdotool({"search", "--onlyvisible", "--name", "^Cheats$"}).isEmpty(), 5000);
        QString file = home_.filePath("data/PCE/Tessel/states/demo.pce.cht");
        QFile written(file);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(file));
        QVERIFY(written.readAll().contains("on 1F1F00:2A Unused byte\n"));
    }

    void altEnterGivesAFullScreenWindow() {
        QString screen = Xdotool({"getdisplaygeometry"});
        Key("alt+Return");
        QTRY_COMPARE_WITH_TIMEOUT(
            QString("%1 %2").arg(Geometry(window_).width()).arg(Geometry(window_).height()), screen, 5000);
        QCOMPARE(Geometry(window_).topLeft(), QPoint(0, 0));
        QVERIFY(Ball(Shot("full-screen", window_)));
        Key("Escape"); // leaves full screen
        QTRY_VERIFY_WITH_TIMEOUT(Geometry(window_).width() == 878, 5000);
    }

    void cleanupTestCase() {
        if (tessel_.state() == QProcess::NotRunning) return;
        Key("Escape"); // quits
        if (!tessel_.waitForFinished(5000)) tessel_.kill();
        QCOMPARE(tessel_.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
