#include "hosts/qt/Main.h"

#include "cpu/CPU.h"
#include "emulation/LogUnit.h"
#include "emulation/PCE.h"
#include "hosts/qt/Cheats.h"
#include "hosts/qt/Config.h"
#include "hosts/qt/InputDialog.h"
#include "hosts/qt/PlayOptions.h"
#include "hosts/qt/PlaySpeed.h"
#include "hosts/qt/Recording.h"
#include "hosts/qt/SettingsStore.h"
#include "hosts/qt/SlotMenus.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "io/IO_Joystick.h"
#include "platform/archive/RomLoader.h"
#include "video/IO_Palette.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProxyStyle>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <SDL_version.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessel {

namespace {
// The main window, over which the log's message boxes (a ROM that could not be loaded) open.
QWidget* MessageParent = nullptr;

// The log's message box; only the GUI thread may open one.
void QtMessageBox(const std::string& caption, const std::string& text) {
    if (QThread::currentThread() != qApp->thread()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    QWidget* parent = MessageParent ? MessageParent : QApplication::activeWindow();
    QMessageBox::information(parent, QString::fromStdString(caption), QString::fromStdString(text));
}

int KeyCode(const QKeyEvent& event) {
    return event.key() | (event.modifiers() & Qt::KeypadModifier ? KeypadFlag : 0);
}

std::string LocalName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

// The menu bar takes the keyboard only when the window opens it (Alt alone, F10, the mouse): the
// toolkit's own Alt navigation would keep it after Alt+Enter.
class NoAltNavigation final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

constexpr int PanelWidths[PanelCount] = {14, 50, 120, 70, 50};
const char* const PanelInitialTexts[PanelCount] = {"0", "fps: ", "cycles: ", "i/o:", ""};
} // namespace

TForm1::TForm1() : settings(LoadStoredSettings()), DXSound(std::make_unique<SdlSoundDevice>(0)) {
    setWindowTitle("Tessel");
    setAcceptDrops(true);
    if (DXSound->Initialised()) ApplySoundFormat(settings, *DXSound);
    for (int player = 0; player < 2; ++player)
        InputSource[player] = settings.players[player].source;
    DInput.Configure(settings);
    CpuSetStopOnUndefined(settings.stopOnUndefined);
    DXDraw = new TDXDraw(this, OpenGlAvailable());
    DXDraw->formatChanged = [this] { FollowPictureFormat(); };
    setCentralWidget(DXDraw);
    BuildMenus();
    DXDraw->installEventFilter(this);
    BuildStatusBar();
    RefreshRecentMenu();
    ApplyView();
    PlaceWindow();
    DXDraw->setFocus();
}

// Where the window was last time, if that is still on a screen; else the picture at twice its size.
void TForm1::PlaceWindow() {
    const WindowPlacement& w = settings.window;
    QRect last(w.x, w.y, w.width, w.height);
    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(last);
    if (w.width > 0 && onScreen)
        setGeometry(last);
    else if (w.width > 0)
        resize(last.size());
    else
        SetWindowFactor(2);
}

void TForm1::ApplyView() {
    DXDraw->SetView({settings.scaling, settings.shape, settings.cropOverscan, settings.scanlines});
    wholeItem_->setChecked(settings.scaling == Scaling::Whole);
    fitItem_->setChecked(settings.scaling == Scaling::Fit);
    televisionItem_->setChecked(settings.shape == Shape::Television);
    squareItem_->setChecked(settings.shape == Shape::Square);
    cropItem_->setChecked(settings.cropOverscan);
    for (int level = 0; level < 3; ++level)
        scanlineItems_[level]->setChecked(settings.scanlines == static_cast<Scanlines>(level));
    FollowPictureFormat();
}

// A window set to a whole factor that the user has not resized since keeps that factor of a
// picture that changed its size or shape.
void TForm1::FollowPictureFormat() {
    if (windowFactor_ > 0 && DXDraw->size() == factorSize_) SetWindowFactor(windowFactor_);
}

// The window resized so that the picture (as the last frame was) fills it at `factor`.
void TForm1::SetWindowFactor(int factor) {
    if (isFullScreen()) return;
    QSize device = PictureSize(factor, DXDraw->FrameSize(), DXDraw->DotClock(), DXDraw->View());
    qreal ratio = devicePixelRatioF();
    QSize picture(static_cast<int>(std::ceil(device.width() / ratio)),
                  static_cast<int>(std::ceil(device.height() / ratio)));
    QSize border = size() - DXDraw->size();
    if (!isVisible()) border = QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (isMaximized()) showNormal();
    resize(picture + border);
    windowFactor_ = factor;
    factorSize_ = picture;
}

TForm1::~TForm1() {
    delete Speed1; // stops the capture into its frames while the machine still stands
    if (PceIsInitialised()) PceShutdown();
    StoreSettings(settings);
    Platform& host = Host();
    host.display = nullptr;
    host.input = nullptr;
    host.messages = nullptr;
    host.sound = nullptr;
    host.messageBox = nullptr;
    MessageParent = nullptr;
}

QAction* TForm1::AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                         void (TForm1::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setShortcut(shortcut);
    addAction(item); // the shortcuts stay alive while full screen hides the menu bar
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void TForm1::BuildMenus() {
    auto* style = new NoAltNavigation;
    style->setParent(this);
    menuBar()->setStyle(style);
    PCE1 = menuBar()->addMenu("&PCE");
    AddItem(PCE1, "L&oad State", Qt::Key_F3, &TForm1::LoadState1Click);
    AddItem(PCE1, "S&ave State", Qt::Key_F2, &TForm1::SaveState1Click);
    Slots1 = new TSlotMenus(this, *PCE1,
                            {[this](int slot) { return SlotFileName(slot); },
                             [this] { return DXDraw->Snapshot(); },
                             [this](int slot) {
                                 SelectSlot(slot);
                                 LoadStateSlot();
                             },
                             [this](int slot) {
                                 SelectSlot(slot);
                                 SaveStateSlot();
                             },
                             [this](const QString& text) { ShowMessage(text); }});
    PCE1->addSeparator();
    AddItem(PCE1, "&Reset", Qt::CTRL | Qt::Key_R, &TForm1::Reset1Click);
    Pause1 = AddItem(PCE1, "&Paused", Qt::CTRL | Qt::Key_P, &TForm1::Pause1Click);
    Pause1->setCheckable(true);
    StopOnUndefined1 = PCE1->addAction("&Stop on Undefined Opcodes");
    StopOnUndefined1->setCheckable(true);
    StopOnUndefined1->setChecked(settings.stopOnUndefined);
    connect(StopOnUndefined1, &QAction::toggled, this, [this](bool stop) {
        settings.stopOnUndefined = stop;
        CpuSetStopOnUndefined(stop);
    });
    Options1 = new TPlayOptions(this, *PCE1, settings);
    PCE1->addSeparator();
    Speed1 = new TPlaySpeed(this, *PCE1, settings, DXSound->Initialised() ? DXSound.get() : nullptr,
                            {[this] { return PauseIfRunning(); }, [this](bool was) { ResumeIfPaused(was); },
                             [this](const QString& text) { SetPanel(PanelState, text); }});
    Recording1 = new TRecordingItems(
        *this, *PCE1,
        {[this] { return PauseIfRunning(); }, [this](bool was) { ResumeIfPaused(was); },
         [this](const QString& text) { ShowMessage(text); }, &DInput, [this] { Cheats1->Apply(); }});
    Cheats1 = new TCheatItems(*this, *PCE1,
                              {[this] { return GameFileName("cht"); }, [this] { return PauseIfRunning(); },
                               [this](bool was) { ResumeIfPaused(was); },
                               [this](const QString& text) { statusBar()->showMessage(text, 10000); },
                               [this] { ReturnKeys(); }});
    PCE1->addSeparator();
    AddItem(PCE1, "&Config", Qt::CTRL | Qt::Key_C, &TForm1::Config1Click);
    AddItem(PCE1, "&Input", Qt::CTRL | Qt::Key_I, &TForm1::Input1Click);

    ROM1 = menuBar()->addMenu("&ROM");
    AddItem(ROM1, "&Load Rom", Qt::CTRL | Qt::Key_L, &TForm1::LoadRom2Click);
    auto addRecent = [this](std::array<QAction*, RecentCount>& items, const char* prefix,
                            Qt::Modifier modifier, void (TForm1::*handler)(int)) {
        for (int n = 0; n < RecentCount; ++n) {
            QAction* item = ROM1->addAction(QString("%1%2").arg(prefix).arg(n + 1));
            item->setShortcut(modifier | static_cast<Qt::Key>(Qt::Key_F1 + n));
            item->setVisible(false);
            addAction(item);
            connect(item, &QAction::triggered, this, [this, handler, n] { (this->*handler)(n); });
            items[n] = item;
        }
    };
    ROM1->addSeparator();
    addRecent(recentRomItems_, "R", Qt::CTRL, &TForm1::R11Click);
    ROM1->addSeparator();
    addRecent(recentDirItems_, "D", Qt::SHIFT, &TForm1::D11Click);

    View1 = menuBar()->addMenu("&View");
    QMenu* sizes = View1->addMenu("Window &Size");
    for (int factor = 1; factor <= 6; ++factor)
        sizes->addAction(QString("&%1x").arg(factor), this, [this, factor] { SetWindowFactor(factor); });
    View1->addSeparator();
    auto choice = [this](const QString& caption, auto apply, QMenu* menu = nullptr) {
        QAction* item = (menu ? menu : View1)->addAction(caption);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, apply] {
            apply(settings);
            ApplyView();
        });
        return item;
    };
    wholeItem_ = choice("&Whole Factors", [](Settings& s) { s.scaling = Scaling::Whole; });
    fitItem_ = choice("&Fit to Window", [](Settings& s) { s.scaling = Scaling::Fit; });
    View1->addSeparator();
    televisionItem_ = choice("As on a &Television", [](Settings& s) { s.shape = Shape::Television; });
    squareItem_ = choice("S&quare Pixels", [](Settings& s) { s.shape = Shape::Square; });
    View1->addSeparator();
    cropItem_ = choice("&Crop Overscan", [](Settings& s) { s.cropOverscan = !s.cropOverscan; });
    QMenu* scanlines = View1->addMenu("Sca&nlines");
    const char* const scanlineCaptions[] = {"&Off", "&25%", "&50%"};
    for (int level = 0; level < 3; ++level)
        scanlineItems_[level] = choice(
            scanlineCaptions[level], [level](Settings& s) { s.scanlines = static_cast<Scanlines>(level); },
            scanlines);
    View1->addSeparator();
    View1->addAction("F&ull Screen\tAlt+Enter", this, &TForm1::ToggleFullScreen); // the key is the window's

    Debug1 = new TDebugMenu(*this, {[this] { PauseEmulation(); }, [this] { RunEmulation(); },
                                    [this](const QString& text) { ShowMessage(text); }});

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Controls", this, &TForm1::ShowControls);
    help->addAction("&About Tessel", this, &TForm1::ShowAbout);

    for (QMenu* menu : {PCE1, ROM1, View1, sizes, scanlines, Debug1->menu(), help}) {
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &TForm1::KeysBackAfterMenu); });
        menu->installEventFilter(this);
    }
}

// A closed menu leaves the menu bar waiting for keys (after Escape): the game takes them back,
// unless the user went on to the next menu.
void TForm1::KeysBackAfterMenu() {
    if (!QApplication::activePopupWidget()) DXDraw->setFocus();
}

// Alt+Enter switches full screen also while a menu is open, instead of running its item.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Tab and Backspace are held for fast-forward and rewind, unless a player's pad takes them:
    // the picture takes them before Tab could move the focus away from it.
    bool press = event->type() == QEvent::KeyPress;
    if (watched == DXDraw && (press || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool speedKey =
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backspace) && !DInput.Binds(KeyCode(*key));
        if (speedKey && !key->isAutoRepeat()) Speed1->Key(key->key(), press);
        if (speedKey) return true;
    }
    if (!press) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || !(key->modifiers() & Qt::AltModifier)) return QMainWindow::eventFilter(watched, event);
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    ToggleFullScreen();
    return true;
}

void TForm1::OpenMenuBar() {
    if (menuBar()->isVisible()) menuBar()->setActiveAction(PCE1->menuAction());
}

void TForm1::ShowControls() {
    bool paused = PauseIfRunning();
    QMessageBox::information(this, "Controls", ControlsText(settings));
    ReturnKeys();
    ResumeIfPaused(paused);
}

void TForm1::ShowAbout() {
    bool paused = PauseIfRunning();
    QMessageBox::about(this, "About Tessel",
                       QString("<p><b>Tessel %1</b>, a PC Engine emulator.</p>"
                               "<p>Built with Qt %2 (GNU LGPL version 3), SDL %3.%4.%5 (zlib licence), "
                               "libpng (libpng licence) and libarchive (BSD licence).</p>")
                           .arg(TESSEL_VERSION, qVersion())
                           .arg(SDL_MAJOR_VERSION)
                           .arg(SDL_MINOR_VERSION)
                           .arg(SDL_PATCHLEVEL));
    ReturnKeys();
    ResumeIfPaused(paused);
}

// Captions are shown exactly as written, so an ampersand in a path is no accelerator.
void TForm1::RefreshRecentMenu() {
    auto show = [](QAction* item, const std::string& name) {
        item->setVisible(!name.empty());
        item->setText(ToQString(name).replace('&', "&&"));
    };
    for (int n = 0; n < RecentCount; ++n) {
        show(recentRomItems_[n], settings.recentRoms[n]);
        show(recentDirItems_[n], settings.recentDirs[n]);
    }
}

void TForm1::AddRecentDir(const QString& name) {
    if (AddRecent(FromQString(name), settings.recentDirs)) RefreshRecentMenu();
}

void TForm1::AddRecentRom(const QString& name) {
    if (AddRecent(FromQString(name), settings.recentRoms)) RefreshRecentMenu();
}

// Every dialog closed hands the keyboard back to the game, also where no window manager does.
void TForm1::ReturnKeys() {
    activateWindow();
    DXDraw->setFocus();
}

void TForm1::BuildStatusBar() {
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = new QLabel(PanelInitialTexts[i]);
        panels_[i]->setMinimumWidth(PanelWidths[i]);
        statusBar()->addWidget(panels_[i]);
    }
}

void TForm1::SetPanel(StatusPanel panel, const QString& text) {
    panels_[panel]->setText(text);
}

QString TForm1::PanelText(StatusPanel panel) const {
    return panels_[panel]->text();
}

void TForm1::ShowMessage(const QString& text) {
    QMessageBox::information(this, "Tessel", text);
    ReturnKeys();
}

QString TForm1::ChooseRom(const QString& directory) {
    QString file = QFileDialog::getOpenFileName(this, QString(), directory, "PCE ROMs (*.pce *.zip *.gz)");
    ReturnKeys();
    return file;
}

void TForm1::RunEmulation() {
    Pause1->setChecked(false);
    SetPanel(PanelState, "running");
    PceResume();
}

void TForm1::PauseEmulation() {
    PcePause();
    SetPanel(PanelState, "paused");
    Pause1->setChecked(true);
}

bool TForm1::PauseIfRunning() {
    if (!PceIsRomLoaded() || PceIsPaused()) return false;
    PauseEmulation();
    return true;
}

void TForm1::ResumeIfPaused(bool paused) {
    if (paused) RunEmulation();
}

void TForm1::GoFullScreen() {
    placement_ = geometry();
    DXDraw->setCursor(Qt::BlankCursor);
    menuBar()->hide();
    statusBar()->hide();
    // The window itself stays (no change of flags that would make a new one): a window manager
    // takes its frame away for full screen, and without one there is no frame.
    setGeometry(screen()->geometry()); // where no window manager does it for us
    showFullScreen();
    activateWindow();
    DXDrawInitialize();
}

void TForm1::GoWindowed() {
    menuBar()->show();
    statusBar()->show();
    DXDraw->unsetCursor();
    showNormal();
    setGeometry(placement_);
    activateWindow();
    DXDrawInitialize();
}

// The picture is always 16-bit, so the window can always show it: leaving full screen is
// never refused, and running never forces full screen.
void TForm1::ToggleFullScreen() {
    if (!isFullScreen() && !FullScreenAvailable) return;
    bool paused = PauseIfRunning();
    if (isFullScreen())
        GoWindowed();
    else
        GoFullScreen();
    ResumeIfPaused(paused);
}

void TForm1::SelectSlot(int slot) {
    SetPanel(PanelSlot, QString::number(slot));
    SaveSlot = slot;
}

QString TForm1::StateFileName() const {
    return SlotFileName(SaveSlot);
}

QString TForm1::SlotFileName(int slot) const {
    return GameFileName(QString::number(slot));
}

QString TForm1::GameFileName(const QString& extension) const {
    QString rom = QFileInfo(QString::fromStdString(PceRomFileName())).fileName();
    return StateDirectory(settings) + rom + "." + extension;
}

void TForm1::LoadStateSlot() {
    std::string file = LocalName(StateFileName());
    if (QFileInfo::exists(StateFileName())) Slots1->KeepUndo();
    if (PceLoadState(file)) {
        if (PceIsPaused()) ShowPausedPicture(file);
        return;
    }
    // A refused file changed nothing: the game goes on after the message.
    bool paused = PauseIfRunning();
    ShowMessage("Could not load state\n" + QString::fromStdString(PceStateError()));
    ResumeIfPaused(paused);
}

// A paused machine draws nothing: one frame is run to show the loaded picture, and the state is
// loaded again so that the machine stands exactly as the file has it.
void TForm1::ShowPausedPicture(const std::string& file) {
    PceRunHere(CyclesPerFrame);
    PceLoadState(file);
}

void TForm1::SaveStateSlot() {
    if (PceIsRomLoaded()) QDir().mkpath(StateDirectory(settings)); // a configured directory may not exist yet
    if (PceSaveState(LocalName(StateFileName()))) {
        Slots1->Saved(SaveSlot);
        return;
    }
    bool paused = PauseIfRunning();
    ShowMessage("Could not save state\n" + QString::fromStdString(PceStateError()));
    ResumeIfPaused(paused);
}

void TForm1::FormActivate() {
    if (Activated) return;
    Activated = true;
    LogStart(-1, 1, "");
    Platform& host = Host();
    host.messageBox = QtMessageBox;
    MessageParent = this;
    host.display = DXDraw;
    host.input = &DInput;
    host.messages = &messages_;
    host.sound = DXSound->Initialised() ? DXSound.get() : nullptr;
    PceInit();
    Options1->Apply();
    Speed1->Start();
    SaveSlot = 0;
    SetPanel(PanelState, "idle");
    if (!startRom_.isEmpty()) OpenRom(startRom_, QFileInfo(startRom_).absolutePath());
}

// F12: the picture into the user's pictures folder; the status bar names the file.
void TForm1::TakeScreenshot() {
    if (!PceIsRomLoaded()) return;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/Tessel";
    QString file = Slots1->Screenshot(dir);
    statusBar()->showMessage(
        file.isEmpty() ? "Could not write the screenshot in " + dir : "Screenshot: " + file, 5000);
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (modifiers & Qt::AltModifier))
        ToggleFullScreen();
    else if (key == Qt::Key_Escape && isFullScreen())
        ToggleFullScreen();
    else if (key == Qt::Key_Escape)
        close();
    else if (key == Qt::Key_F10)
        OpenMenuBar();
    else if (key == Qt::Key_F12)
        TakeScreenshot();
    else if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(modifiers & Qt::KeypadModifier))
        SelectSlot(key - Qt::Key_0);
}

// A player's turbo key switches that button's turbo on to the next speed.
void TForm1::ToggleTurbo(int key) {
    for (int p = 0; p < 2; ++p)
        for (int b = 0; b < 2; ++b) {
            const std::vector<int>& keys = settings.players[p].keys[KeyTurboI + b];
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
            Turbo& turbo = settings.players[p].turbo[b];
            turbo = NextTurbo(turbo);
            DInput.Configure(settings);
            const char* names[] = {"off", "slow", "fast"};
            statusBar()->showMessage(QString("Player %1 turbo %2: %3")
                                         .arg(p + 1)
                                         .arg(b ? "II" : "I")
                                         .arg(names[static_cast<int>(turbo)]),
                                     2000);
        }
}

void TForm1::DXDrawInitialize() {
    if (!ModesScanned) {
        // Full screen uses the screen as it is, which must hold the whole picture.
        QSize size = screen()->size();
        FullScreenAvailable = size.width() >= SurfaceWidth && size.height() >= SurfaceHeight;
        ModesScanned = true;
    }
    BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
}

void TForm1::Pause1Click() {
    // The action has already flipped its check mark: unchecked now means it was checked.
    if (!Pause1->isChecked())
        RunEmulation();
    else
        PauseEmulation();
}

void TForm1::Reset1Click() {
    SetPanel(PanelState, "running");
    PceReset();
}

void TForm1::Config1Click() {
    bool paused = PauseIfRunning();
    Form2->exec();
    ReturnKeys();
    ResumeIfPaused(paused);
}

void TForm1::Input1Click() {
    bool paused = PauseIfRunning();
    TInputDialog dialog(this, settings, DInput);
    dialog.exec();
    ReturnKeys();
    ResumeIfPaused(paused);
}

void TForm1::OpenRom(const QString& fileName, const QString& directory) {
    AddRecentDir(QDir::toNativeSeparators(directory));
    QString rom = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    if (!LoadRomFile(rom)) return;
    AddRecentRom(rom);
    Debug1->FollowRom(); // the ROM's own symbols and breakpoints
    RunEmulation();
}

// Choosing a ROM in `directory`: cancelling goes on with the game that was running.
// An image, or an archive: one of several images inside is chosen from a list.
bool TForm1::LoadRomFile(const QString& rom) {
    bool loaded = LoadRomOrArchive(LocalName(rom), [this](const std::vector<std::string>& names) {
        QStringList items;
        for (const std::string& name : names)
            items << QString::fromLocal8Bit(name.c_str());
        bool chosen = false;
        QString item = QInputDialog::getItem(this, "Load Rom", "HuCard image:", items, 0, false, &chosen);
        ReturnKeys();
        return chosen ? static_cast<int>(items.indexOf(item)) : -1;
    });
    if (!loaded) return false;
    Speed1->Forget();
    Cheats1->FollowRom();
    return true;
}

// A ROM or an archive dropped on the window is loaded as if chosen from the ROM menu.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls() && data->urls().first().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QString file = event->mimeData()->urls().first().toLocalFile();
    event->acceptProposedAction();
    PauseIfRunning();
    OpenRom(file, QFileInfo(file).absolutePath());
}

void TForm1::ChooseAndOpenRom(const QString& directory, bool keepDirectory) {
    bool paused = PauseIfRunning();
    QString file = ChooseRom(directory);
    if (file.isEmpty())
        ResumeIfPaused(paused);
    else
        OpenRom(file, keepDirectory ? directory : QFileInfo(file).absolutePath());
}

void TForm1::LoadRom2Click() {
    ChooseAndOpenRom(ToQString(settings.recentDirs[0]), false);
}

void TForm1::R11Click(int n) {
    SetPanel(PanelState, "paused");
    PcePause();
    QString rom = ToQString(settings.recentRoms[n]);
    if (!LoadRomFile(rom)) return;
    AddRecentRom(rom);
    Debug1->FollowRom(); // the ROM's own symbols and breakpoints
    RunEmulation();
}

// The chosen directory moves to the top of the list, wherever the chosen file lies.
void TForm1::D11Click(int n) {
    ChooseAndOpenRom(ToQString(settings.recentDirs[n]), true);
}

void TForm1::OnStatusMessage(uint32_t wParam, uint32_t lParam) {
    SetPanel(PanelFps, QString::asprintf("fps: %d", static_cast<int>(lParam & 0xFFFF)));
    SetPanel(PanelCycles, QString::asprintf("cycles: %.10d", static_cast<int32_t>(wParam)));
    SetPanel(PanelIo, QString::asprintf("i/o: %d", static_cast<int>(lParam >> 16)));
}

void TForm1::OnCpuStopped() {
    Pause1->setChecked(true);
    if (Debug1->OnStopped()) return; // a breakpoint or a step: the debugger shows where
    ShowMessage("CPU Broken. Paused");
}

bool TForm1::event(QEvent* event) {
    auto type = static_cast<uint32_t>(event->type());
    if (type != StatusMessage && type != CpuStoppedMessage) return QMainWindow::event(event);
    if (type == StatusMessage) {
        auto* message = static_cast<TMessageEvent*>(event);
        OnStatusMessage(message->wParam, message->lParam);
    } else {
        OnCpuStopped();
    }
    return true;
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        DInput.SetActive(isActiveWindow());
        if (isActiveWindow()) FormActivate();
    }
    QMainWindow::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (ModesScanned) return;
    DXDrawInitialize();
    // Where no window manager activates new windows, the first show starts the machine.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (PceIsInitialised()) PceShutdown();
    QRect placed = isFullScreen() ? placement_ : geometry();
    settings.window = {placed.x(), placed.y(), placed.width(), placed.height()};
    event->accept();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    altAlone_ = event->key() == Qt::Key_Alt;
    DInput.KeyDown(KeyCode(*event));
    FormKeyDown(event->key(), event->modifiers());
    ToggleTurbo(KeyCode(*event));
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    DInput.KeyUp(KeyCode(*event));
    if (event->key() == Qt::Key_Alt && altAlone_) OpenMenuBar(); // Alt pressed and let go alone
    altAlone_ = false;
}

} // namespace tessel
