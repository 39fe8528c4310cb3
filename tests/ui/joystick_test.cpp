// Joystick 0's axes and buttons as input states.
#include "platform/Platform.h"
#include "platform/sdl/SdlJoystick.h"

#include <QTest>

using namespace tessel;

class JoystickTest : public QObject {
    Q_OBJECT

  private slots:
    void axesAreScaledWithTheDeadZone_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("scaled");
        QTest::newRow("centre") << 0 << 0;
        QTest::newRow("inside the dead zone") << 16000 << 0;
        QTest::newRow("three quarters") << 24575 << 498;
        QTest::newRow("right end") << 32767 << 1000;
        QTest::newRow("left end") << -32768 << -1000;
        QTest::newRow("just past the zone, left") << -17000 << -36;
    }
    void axesAreScaledWithTheDeadZone() {
        QFETCH(int, raw);
        QTEST(ScaleAxis(raw), "scaled");
    }

    void statesFollowAxesAndButtons_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<quint32>("buttons");
        QTest::addColumn<quint64>("states");
        QTest::newRow("nothing") << 0 << 0 << 0u << quint64(0);
        QTest::newRow("up left") << -1 << -1000 << 0u << quint64(InputUp | InputLeft);
        QTest::newRow("down right") << 3 << 1 << 0u << quint64(InputDown | InputRight);
        QTest::newRow("buttons 1 3 32") << 0 << 0 << (1u | 4u | 0x80000000u)
                                        << quint64(InputButton(1) | InputButton(3) | InputButton(32));
    }
    void statesFollowAxesAndButtons() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(quint32, buttons);
        QTEST(quint64(JoystickStates(x, y, buttons)), "states");
    }

    void noJoystickReadsNothing() {
        SdlJoystick stick; // the test machines have none
        QCOMPARE(quint64(stick.Read()), quint64(0));
    }
};

QTEST_GUILESS_MAIN(JoystickTest)
#include "joystick_test.moc"
