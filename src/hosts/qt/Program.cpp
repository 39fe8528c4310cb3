// Program entry: tessel [ROM]. Creates the main window, then the configuration dialog on the
// window's settings, and runs the GUI loop; the window writes the settings when it is destroyed.
// A ROM named on the command line is loaded and run at start.
#include "hosts/qt/Config.h"
#include "hosts/qt/Main.h"

#include "platform/Signals.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <SDL.h>
#include <cstdio>

int main(int argc, char** argv) {
    // SIGINT and SIGTERM close the window as its close box does (the settings are written, the
    // worker shut down); SDL's own handlers would turn them into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    tessel::CatchEndSignals();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("PCE");
    QApplication::setApplicationName("Tessel");
    QStringList arguments = QApplication::arguments();
    if (arguments.size() > 2 || (arguments.size() == 2 && arguments[1].startsWith('-'))) {
        std::fprintf(stderr, "usage: tessel [ROM.pce]\n");
        return 2;
    }
    tessel::TForm1 form1;
    tessel::TForm2 form2(&form1, form1.settings, *form1.DXSound);
    form1.UseConfig(form2);
    if (arguments.size() == 2) form1.OpenAtStart(arguments[1]);
    form1.show();
    form1.activateWindow(); // without a window manager nothing else activates it
    QTimer endSignals;
    QObject::connect(&endSignals, &QTimer::timeout, [&] {
        if (tessel::EndSignal()) form1.close();
    });
    endSignals.start(50);
    return QApplication::exec();
}
