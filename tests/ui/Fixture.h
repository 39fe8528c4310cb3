// Test support for the window's tests: a scratch settings store, the two forms as the program
// creates them, and a watcher that answers message boxes and file dialogs.
#pragma once
#include "emulation/PCE.h"
#include "hosts/qt/Config.h"
#include "hosts/qt/Main.h"
#include "video/IO_Video.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace tessel::test {

inline QString RomPath(const char* name) {
    return QString(TESSEL_ROM_DIR) + "/" + name + ".pce";
}

// Points the per-user settings store at a scratch folder for the life of the test program.
inline void UseScratchSettings(const QTemporaryDir& dir) {
    QApplication::setOrganizationName("PCE");
    QApplication::setApplicationName("Tessel");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
}

inline void ClearSettings() {
    QSettings("PCE", "Tessel").clear();
}

// A file's text; empty when it cannot be read.
inline QString Text(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the stored settings by the text of a settings file.
inline void WriteSettingsFile(const QByteArray& text) {
    QString path = QSettings("PCE", "Tessel").fileName();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// What `read` gives with the machine parked (a running one runs on after): how this thread
// reads what the worker writes.
template <typename Read> auto Parked(Read read) {
    decltype(read()) value{};
    PceChangeParked([&] { value = read(); });
    return value;
}

// Waits until the game has run to frame `frame` (counted from its start): a while of the game
// in frames, however slowly a busy machine runs them.
inline bool WaitForFrame(int32_t frame) {
    return QTest::qWaitFor([frame] { return Parked([] { return Vdc.FrameCounter; }) >= frame; });
}

// The main window and then the configuration dialog; destroying them is an orderly exit.
struct Forms {
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>(form1.get(), form1->settings, *form1->DXSound);
    Forms() { form1->UseConfig(*form2); }
    // Shows and activates the window and waits for the controller to start.
    bool Start() {
        form1->show();
        form1->activateWindow();
        return QTest::qWaitForWindowActive(form1.get()) && QTest::qWaitFor([] { return PceIsInitialised(); });
    }
    void Exit() {
        if (!form1) return;
        form1->close();
        form2.reset();
        form1.reset();
    }
    ~Forms() { Exit(); }
};

// Answers every message box that opens while it lives and keeps the texts; hands every file
// dialog to `chooseFile`, which accepts or rejects it.
class Modals {
  public:
    explicit Modals(std::function<void(QFileDialog&)> chooseFile =
                        [](QFileDialog& dialog) { dialog.reject(); })
        : chooseFile_(std::move(chooseFile)) {
        timer_.callOnTimeout([this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                parents << box->parentWidget();
                box->accept();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                chooseFile_(*dialog);
            }
        });
        timer_.start(5);
    }
    QStringList texts;
    QList<QWidget*> parents;

  private:
    std::function<void(QFileDialog&)> chooseFile_;
    QTimer timer_;
};

} // namespace tessel::test
