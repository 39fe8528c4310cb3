// Each player's keys and pad, pad buttons as the pad's buttons, and turbo.
#include "hosts/qt/Input.h"
#include "hosts/qt/InputDialog.h"

#include <QComboBox>
#include <QTabWidget>

#include <QTest>
#include <SDL.h>

using namespace tessel;

namespace {
// "1" for each frame the button is held (or pressed), "0" for the others.
QString Frames(const std::vector<bool>& frames) {
    QString text;
    for (bool on : frames)
        text += on ? '1' : '0';
    return text;
}

Settings TwoKeyboardPlayers() {
    Settings settings = DefaultSettings();
    PlayerSettings& two = settings.players[1];
    two.keys = {};
    two.keys[KeyUp] = {Qt::Key_W};
    two.keys[KeyI] = {Qt::Key_Q, Qt::Key_Space}; // space is player 1's I too
    two.keys[KeyRun] = {Qt::Key_1 | KeypadFlag};
    return settings;
}
} // namespace

class InputTest : public QObject {
    Q_OBJECT

  private slots:
    void turboPressesAndLetsGoInTurn_data() {
        QTest::addColumn<int>("turbo");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("off") << int(Turbo::Off) << "0111111110"
                             << "0111111110";
        QTest::newRow("fast") << int(Turbo::Fast) << "0111111110"
                              << "0101010100";
        QTest::newRow("slow") << int(Turbo::Slow) << "0111111110"
                              << "0110011000";
        QTest::newRow("fast, pressed again") << int(Turbo::Fast) << "1110111"
                                             << "1010101";
        QTest::newRow("slow, pressed again") << int(Turbo::Slow) << "1110011"
                                             << "1100011";
    }
    void turboPressesAndLetsGoInTurn() {
        QFETCH(int, turbo);
        QFETCH(QString, held);
        TurboButton button;
        std::vector<bool> pressed;
        for (QChar c : held)
            pressed.push_back(button.Pressed(c == '1', static_cast<Turbo>(turbo)));
        QTEST(Frames(pressed), "pressed");
    }

    void turboKeysStepThroughTheSpeeds() {
        QVERIFY(NextTurbo(Turbo::Off) == Turbo::Slow);
        QVERIFY(NextTurbo(Turbo::Slow) == Turbo::Fast);
        QVERIFY(NextTurbo(Turbo::Fast) == Turbo::Off);
    }

    void padButtonsPressTheAssignedPadButtons_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<quint32>("buttons");
        QTest::addColumn<QList<int>>("assigned");
        QTest::addColumn<quint64>("states");
        const QList<int> defaults = {1, 0, 4, 6}; // I = B, II = A, Select = Back, Run = Start
        QTest::newRow("nothing") << 0 << 0 << 0u << defaults << quint64(0);
        QTest::newRow("Start is Run") << 0 << 0 << (1u << 6) << defaults << quint64(InputButton(3));
        QTest::newRow("Back is Select") << 0 << 0 << (1u << 4) << defaults << quint64(InputButton(4));
        QTest::newRow("B and A are I and II")
            << 0 << 0 << 3u << defaults << quint64(InputButton(1) | InputButton(2));
        QTest::newRow("X and Y mean nothing") << 0 << 0 << 12u << defaults << quint64(0);
        QTest::newRow("II on X") << 0 << 0 << 4u << QList<int>{1, 2, 4, 6} << quint64(InputButton(2));
        QTest::newRow("Run unassigned") << 0 << 0 << (1u << 6) << QList<int>{1, 0, 4, -1} << quint64(0);
        QTest::newRow("up left") << -5 << -1000 << 0u << defaults << quint64(InputUp | InputLeft);
        QTest::newRow("down right") << 3 << 1 << 0u << defaults << quint64(InputDown | InputRight);
    }
    void padButtonsPressTheAssignedPadButtons() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(quint32, buttons);
        QFETCH(QList<int>, assigned);
        std::array<int, PadButtonCount> map{};
        std::copy(assigned.begin(), assigned.end(), map.begin());
        QTEST(quint64(PadStates(PadReading{x, y, buttons}, map)), "states");
    }

    void eachPlayerHasHisOwnKeys() {
        TDXInput input;
        input.Configure(TwoKeyboardPlayers());
        input.SetActive(true);
        struct Row {
            int key;
            uint64_t one, two;
        };
        const Row rows[] = {
            {Qt::Key_Up, InputUp, 0},
            {Qt::Key_W, 0, InputUp},
            {Qt::Key_Space, InputButton(1), InputButton(1)},
            {Qt::Key_Q, 0, InputButton(1)},
            {Qt::Key_1 | KeypadFlag, 0, InputButton(3)},
            {Qt::Key_1, 0, 0},                     // the main keyboard's 1 is a slot key
            {Qt::Key_Up | KeypadFlag, InputUp, 0}, // the keypad's cursor keys as the others
            {Qt::Key_8 | KeypadFlag, InputUp, 0},
            {Qt::Key_Return, InputButton(2), 0},
        };
        for (const Row& row : rows) {
            input.KeyDown(row.key);
            input.Update();
            QCOMPARE(quint64(input.Keyboard(0)), quint64(row.one));
            QCOMPARE(quint64(input.Keyboard(1)), quint64(row.two));
            QCOMPARE(quint64(input.Union(1)), quint64(row.two)); // no pad here
            input.KeyUp(row.key);
            input.Update();
            QCOMPARE(quint64(input.Keyboard(0) | input.Keyboard(1)), quint64(0));
        }
    }

    void keysCountOnlyWhileTheWindowIsActive() {
        TDXInput input;
        input.Configure(DefaultSettings());
        input.KeyDown(Qt::Key_Z); // not active yet
        input.Update();
        QCOMPARE(quint64(input.Keyboard(0)), quint64(0));
        input.SetActive(true);
        input.KeyDown(Qt::Key_Z);
        input.Update();
        QCOMPARE(quint64(input.Keyboard(0)), quint64(InputButton(1)));
        input.SetActive(false); // its release goes to another window
        input.Update();
        QCOMPARE(quint64(input.Keyboard(0)), quint64(0));
    }

    void turboWorksOnKeysAndPadsPerPlayer() {
        Settings settings = TwoKeyboardPlayers();
        settings.players[0].turbo = {Turbo::Fast, Turbo::Off};
        TDXInput input;
        input.Configure(settings);
        input.SetActive(true);
        input.KeyDown(Qt::Key_Space); // I for both players; only player 1 has turbo
        input.KeyDown(Qt::Key_X);     // player 1's II, no turbo
        std::vector<bool> one, oneII, two;
        for (int frame = 0; frame < 6; ++frame) {
            input.Update();
            one.push_back(input.Keyboard(0) & InputButton(1));
            oneII.push_back(input.Keyboard(0) & InputButton(2));
            two.push_back(input.Union(1) & InputButton(1));
        }
        QCOMPARE(Frames(one), QString("101010"));
        settings.players[0].turbo = {Turbo::Off, Turbo::Off}; // as the turbo key does, keys held on
        input.Configure(settings);
        input.Update();
        QCOMPARE(quint64(input.Keyboard(0)), quint64(InputButton(1) | InputButton(2)));
        QCOMPARE(Frames(oneII), QString("111111"));
        QCOMPARE(Frames(two), QString("111111"));
    }

    void eachPlayerReadsHisChosenPad() {
        auto attach = [] {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            return SDL_JoystickAttachVirtualEx(&desc);
        };
        Settings settings = DefaultSettings();
        settings.players[0].pad = 1;
        settings.players[1].pad = 0;
        settings.players[1].turbo = {Turbo::Slow, Turbo::Off};
        TDXInput input;
        input.Configure(settings);
        input.SetActive(true);
        int first = attach(), second = attach();
        QVERIFY(first >= 0 && second >= 0);
        input.Update(); // picks them up
        SDL_Joystick* firstStick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(first));
        SDL_Joystick* secondStick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(second));
        SDL_JoystickSetVirtualButton(firstStick, SDL_CONTROLLER_BUTTON_START, 1);
        SDL_JoystickSetVirtualButton(firstStick, SDL_CONTROLLER_BUTTON_B, 1);
        SDL_JoystickSetVirtualButton(secondStick, SDL_CONTROLLER_BUTTON_BACK, 1);
        std::vector<bool> turbo;
        for (int frame = 0; frame < 4; ++frame) {
            input.Update();
            QCOMPARE(quint64(input.Joystick(0)), quint64(InputButton(4))); // Select from the second pad
            QCOMPARE(quint64(input.Joystick(1) & InputButton(3)), quint64(InputButton(3)));
            QCOMPARE(quint64(input.Keyboard(1)), quint64(0));
            turbo.push_back(input.Joystick(1) & InputButton(1));
        }
        QCOMPARE(Frames(turbo), QString("1100"));
        input.SetActive(false); // another window has the keys and the pads
        input.Update();
        QCOMPARE(quint64(input.Joystick(1)), quint64(0));
        SDL_JoystickDetachVirtual(1);
        SDL_JoystickDetachVirtual(0);
    }

    void theDialogSetsKeysPadButtonsAndTurbo() {
        Settings settings = DefaultSettings();
        TDXInput input;
        input.Configure(settings);
        input.SetActive(true);
        TInputDialog dialog(nullptr, settings, input);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.tabs->setCurrentIndex(1);
        TInputDialog::PlayerControls& two = dialog.players[1];
        QCOMPARE(two.keys[KeyUp]->text(), QString("K, Up, Num+8"));

        QTest::mouseClick(two.keys[KeyUp], Qt::LeftButton);
        QCOMPARE(two.keys[KeyUp]->text(), QString("press a key"));
        QTest::keyClick(two.keys[KeyUp], Qt::Key_W);
        QCOMPARE(settings.players[1].keys[KeyUp], std::vector<int>{Qt::Key_W});
        QCOMPARE(two.keys[KeyUp]->text(), QString("W"));
        QCOMPARE(settings.players[0].keys[KeyUp],
                 DefaultSettings().players[0].keys[KeyUp]); // player 1 keeps his
        input.KeyDown(Qt::Key_W);
        input.Update();
        QCOMPARE(quint64(input.Keyboard(1)), quint64(InputUp)); // in effect at once
        QCOMPARE(quint64(input.Keyboard(0)), quint64(0));
        input.KeyUp(Qt::Key_W);

        QTest::mouseClick(two.keys[KeyI], Qt::LeftButton); // Tab and Escape: Escape keeps the keys
        QTest::keyClick(two.keys[KeyI], Qt::Key_Escape);
        QCOMPARE(settings.players[1].keys[KeyI], DefaultSettings().players[1].keys[KeyI]);
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(two.keys[KeyI], Qt::LeftButton);
        QTest::keyClick(two.keys[KeyI], Qt::Key_Tab); // taken as the key
        QCOMPARE(settings.players[1].keys[KeyI], std::vector<int>{Qt::Key_Tab});
        QTest::mouseClick(two.keys[KeyTurboI], Qt::LeftButton);
        QTest::keyClick(two.keys[KeyTurboI], Qt::Key_3, Qt::KeypadModifier);
        QCOMPARE(settings.players[1].keys[KeyTurboI], std::vector<int>{Qt::Key_3 | KeypadFlag});
        QTest::mouseClick(two.keys[KeyRun], Qt::LeftButton);
        QTest::keyClick(two.keys[KeyRun], Qt::Key_Backspace);
        QVERIFY(settings.players[1].keys[KeyRun].empty());
        QCOMPARE(two.keys[KeyRun]->text(), QString("-"));

        two.padButtons[PadRun]->setCurrentIndex(3); // X
        emit two.padButtons[PadRun]->activated(3);
        QCOMPARE(settings.players[1].padButtons[PadRun], 2);
        emit two.padButtons[PadSelect]->activated(0);
        QCOMPARE(settings.players[1].padButtons[PadSelect], -1);
        emit two.turbo[1]->activated(2);
        QVERIFY(settings.players[1].turbo[1] == Turbo::Fast);
        emit two.pad->activated(2);
        QCOMPARE(settings.players[1].pad, 2);
        QCOMPARE(two.pad->itemText(0), QString("Pad 1: not connected"));

        settings.players[1].source = 2;
        QList<QPushButton*> pushButtons = dialog.tabs->widget(1)->findChildren<QPushButton*>();
        QPushButton* reset = nullptr;
        for (QPushButton* button : pushButtons)
            if (button->text() == "Defaults") reset = button;
        QVERIFY(reset);
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(FormatSettings(settings), [] {
            Settings expected = DefaultSettings();
            expected.players[1].source = 2; // the source is the configuration dialog's
            return FormatSettings(expected);
        }());
        QCOMPARE(two.keys[KeyUp]->text(), QString("K, Up, Num+8"));
        QCOMPARE(two.padButtons[PadRun]->currentText(), QString("Start"));
    }

    void theHelpTextNamesTheCurrentKeys() {
        Settings settings = TwoKeyboardPlayers();
        QString text = ControlsText(settings);
        QVERIFY2(text.contains("Player 1\n    Up: K, Up, Num+8\n"), qPrintable(text));
        QVERIFY2(text.contains("Player 2\n    Up: W\n    Down: -\n"), qPrintable(text));
        QVERIFY2(text.contains("    I: Q, Space\n"), qPrintable(text));
    }
};

QTEST_MAIN(InputTest)
#include "input_test.moc"
