// Game pads through SDL: axes, hot-plugging (SDL's virtual pads stand in for real ones) and the
// mapping file.
#include "hosts/sdl/SdlJoystick.h"

#include <QTemporaryDir>
#include <QTest>
#include <SDL.h>
#include <fstream>

using namespace tessel;

namespace {
// A pad with the usual controller's buttons and axes, as SDL would find one plugged in.
int AttachPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

SDL_Joystick* Opened(int device) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
}
} // namespace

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

    void noPadReadsNothing() {
        SdlJoystick pads; // the test machines have none
        pads.Update();
        QCOMPARE(pads.Count(), 0);
        PadReading reading = pads.Read(0);
        QCOMPARE(reading.buttons, 0u);
        QCOMPARE(reading.x, 0);
        QCOMPARE(pads.Name(0), std::string());
    }

    void padsArePickedUpReadAndDroppedWhileRunning() {
        SdlJoystick pads;
        pads.Update();
        QCOMPARE(pads.Count(), 0);
        int first = AttachPad();
        QVERIFY2(first >= 0, SDL_GetError());
        pads.Update();
        QCOMPARE(pads.Count(), 1);
        QCOMPARE(pads.Name(0), std::string("Test pad"));
        SDL_Joystick* stick = Opened(first);
        QVERIFY(stick);
        QVERIFY(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1) == 0);
        QVERIFY(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1) == 0);
        QVERIFY(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767) == 0);
        pads.Update();
        PadReading reading = pads.Read(0);
        QCOMPARE(reading.buttons,
                 (1u << SDL_CONTROLLER_BUTTON_START) | (1u << SDL_CONTROLLER_BUTTON_DPAD_UP));
        QCOMPARE(reading.x, JoystickRange);
        QCOMPARE(reading.y, -JoystickRange); // the cross's Up
        QCOMPARE(pads.Read(1).buttons, 0u);

        int second = AttachPad(); // a second pad comes after the first
        pads.Update();
        QCOMPARE(pads.Count(), 2);
        QVERIFY(SDL_JoystickSetVirtualButton(Opened(second), SDL_CONTROLLER_BUTTON_BACK, 1) == 0);
        pads.Update();
        QCOMPARE(pads.Read(1).buttons, 1u << SDL_CONTROLLER_BUTTON_BACK);

        QVERIFY(SDL_JoystickDetachVirtual(first) == 0); // pulled out: the second moves up
        pads.Update();
        QCOMPARE(pads.Count(), 1);
        QCOMPARE(pads.Read(0).buttons, 1u << SDL_CONTROLLER_BUTTON_BACK);
        QVERIFY(SDL_JoystickDetachVirtual(0) == 0);
        pads.Update();
        QCOMPARE(pads.Count(), 0);
    }

    void mappingFilesAreTakenOrReported_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("reported");
        QTest::newRow("one mapping")
            << QByteArray("03000000deadbeef0000000000000000,Tessel test,a:b0,b:b1,back:b4,start:b6,"
                          "leftx:a0,lefty:a1,platform:Linux,\n")
            << 1 << false;
        QTest::newRow("no mapping in it") << QByteArray("this is no mapping\n\x01\x02\n") << 0 << true;
        QTest::newRow("empty") << QByteArray() << 0 << true;
    }
    void mappingFilesAreTakenOrReported() {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        std::string file = dir.filePath("gamecontrollerdb.txt").toStdString();
        std::ofstream(file, std::ios::binary) << text.toStdString();
        SdlJoystick pads(file);
        QTEST(pads.MappingsAdded(), "added");
        QTEST(!pads.MappingProblem().empty(), "reported");
        pads.Update(); // and it goes on working
        QCOMPARE(pads.Count(), 0);
    }

    void aMissingMappingFileIsNoProblem() {
        SdlJoystick pads("/nonexistent/gamecontrollerdb.txt");
        QCOMPARE(pads.MappingProblem(), std::string());
    }
};

QTEST_GUILESS_MAIN(JoystickTest)
#include "joystick_test.moc"
