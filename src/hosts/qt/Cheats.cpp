#include "hosts/qt/Cheats.h"

#include "hosts/qt/CheatsDialog.h"
#include "hosts/qt/RamSearchDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace tessel {

namespace {
std::string Local(const QString& name) {
    return QFile::encodeName(name).toStdString();
}
} // namespace

TCheatItems::TCheatItems(QWidget& window, QMenu& menu, TCheatControl control)
    : QObject(&window), window_(window), control_(std::move(control)) {
    cheatsItem_ = menu.addAction("C&heats...", this, &TCheatItems::OpenCheats);
    cheatsItem_->setShortcut(Qt::CTRL | Qt::Key_H);
    searchItem_ = menu.addAction("RAM &Search...", this, [this] { OpenRamSearch(); });
    searchItem_->setShortcut(Qt::CTRL | Qt::Key_F);
    for (QAction* item : {cheatsItem_, searchItem_}) {
        item->setEnabled(false); // until a game is loaded: its cheats belong to it
        window.addAction(item);  // the shortcuts stay alive while full screen hides the menu bar
    }
}

TCheatItems::~TCheatItems() = default;

void TCheatItems::FollowRom() {
    file_ = control_.file();
    cheatsItem_->setEnabled(true);
    searchItem_->setEnabled(true);
    std::vector<std::string> problems;
    std::string error;
    if (!CheatFileRead(Local(file_), entries_, problems, error)) problems.push_back(error);
    Apply();
    if (problems.empty()) return;
    QStringList lines;
    for (const std::string& problem : problems)
        lines << QString::fromLocal8Bit(problem.c_str());
    control_.report(QString("Cheats skipped: %1").arg(lines.join("; ")));
}

void TCheatItems::Apply() {
    PceSetCheats(CheatsEnabled(entries_));
}

void TCheatItems::Add(const TCheat& cheat, const std::string& name) {
    entries_.push_back({cheat, true, name});
    Changed();
}

// In effect at once, and kept: a list that cannot be written is still in effect, and said so.
void TCheatItems::Changed() {
    Apply();
    if (file_.isEmpty()) return;
    QDir().mkpath(QFileInfo(file_).absolutePath()); // the state directory is made when first needed
    std::string error;
    if (!CheatFileWrite(Local(file_), entries_, error))
        control_.report("Could not write the cheats: " + QString::fromLocal8Bit(error.c_str()));
}

void TCheatItems::OpenCheats() {
    const bool paused = control_.pauseIfRunning();
    TCheatsDialog dialog(&window_, entries_, [this] { Changed(); });
    dialog.exec();
    control_.returnKeys();
    control_.resumeIfPaused(paused);
}

TRamSearchDialog& TCheatItems::OpenRamSearch() {
    if (!ramSearch_) {
        ramSearch_ =
            new TRamSearchDialog(&window_, [this](uint32_t address, uint8_t value, const QString& name) {
                Add(TCheat{address, value, -1}, name.toStdString());
            });
        connect(ramSearch_, &QDialog::finished, this, [this] { control_.returnKeys(); });
    }
    ramSearch_->show();
    ramSearch_->raise();
    ramSearch_->activateWindow();
    return *ramSearch_;
}

} // namespace tessel
