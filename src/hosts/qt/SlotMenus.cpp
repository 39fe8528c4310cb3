#include "hosts/qt/SlotMenus.h"

#include "emulation/PCE.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QSaveFile>

namespace tessel {

namespace {
constexpr int SlotCount = 10;
constexpr int PreviewWidth = 128;
constexpr int ListIconSize = 64;

// The lists' icons at the size of a small picture instead of the style's small icon.
class ListStyle final : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        return metric == PM_SmallIconSize ? ListIconSize : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

std::string Local(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// Written whole or not at all: a failed write leaves no partial file behind.
bool SavePng(const QImage& picture, const QString& file) {
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && picture.save(&out, "PNG") && out.commit();
}
} // namespace

QString PreviewFile(const QString& stateFile) {
    return stateFile + ".png";
}

QString WriteScreenshot(const QImage& picture, const QString& romFile, const QString& dir) {
    if (picture.isNull() || !QDir().mkpath(dir)) return {};
    QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz");
    QString file = dir + "/" + QFileInfo(romFile).completeBaseName() + "-" + stamp + ".png";
    return SavePng(picture, file) ? file : QString();
}

bool WritePreview(const QImage& picture, const QString& stateFile) {
    if (picture.isNull()) return false;
    return SavePng(picture.scaledToWidth(PreviewWidth, Qt::SmoothTransformation), PreviewFile(stateFile));
}

TSlotMenus::TSlotMenus(QObject* parent, QMenu& menu, TSlotControl control)
    : QObject(parent), control_(std::move(control)), listStyle_(std::make_unique<ListStyle>()) {
    loadList_ = menu.addMenu("Load &Slot");
    saveList_ = menu.addMenu("Save S&lot");
    loadList_->setStyle(listStyle_.get());
    saveList_->setStyle(listStyle_.get());
    connect(loadList_, &QMenu::aboutToShow, this, [this] { Fill(*loadList_, false); });
    connect(saveList_, &QMenu::aboutToShow, this, [this] { Fill(*saveList_, true); });
    undo_ = menu.addAction("&Undo Load State", this, [this] { UndoLoad(); });
    undo_->setEnabled(false);
    connect(&menu, &QMenu::aboutToShow, this, [this] { undo_->setEnabled(CanUndo()); });
}

// The lists go with the menu before their style does.
TSlotMenus::~TSlotMenus() {
    if (loadList_) loadList_->setStyle(nullptr);
    if (saveList_) saveList_->setStyle(nullptr);
}

// Each slot with its time and picture; empty slots cannot be loaded, only saved.
void TSlotMenus::Fill(QMenu& list, bool saving) {
    list.clear();
    for (int slot = 0; slot < SlotCount && PceIsRomLoaded(); ++slot) {
        QFileInfo state(control_.stateFile(slot));
        QString when = state.exists() ? state.lastModified().toString("yyyy-MM-dd hh:mm:ss") : "empty";
        QAction* item = list.addAction(QString("&%1   %2").arg(slot).arg(when));
        QPixmap preview(PreviewFile(state.filePath()));
        if (!preview.isNull()) item->setIcon(QIcon(preview));
        item->setEnabled(saving || state.exists());
        connect(item, &QAction::triggered, this, [this, slot, saving] {
            if (saving) {
                control_.save(slot);
            } else {
                control_.load(slot);
            }
        });
    }
}

void TSlotMenus::KeepUndo() {
    canUndo_ = undoDir_.isValid() && PceSaveState(Local(undoDir_.filePath("undo.state")));
    undoRom_ = QString::fromLocal8Bit(PceRomFileName().c_str());
    undo_->setEnabled(canUndo_);
}

// Only over the game it was kept from: another ROM loaded since makes it meaningless.
bool TSlotMenus::CanUndo() const {
    return canUndo_ && PceIsRomLoaded() && undoRom_ == QString::fromLocal8Bit(PceRomFileName().c_str());
}

bool TSlotMenus::UndoLoad() {
    if (!CanUndo()) return false;
    bool ok = PceLoadState(Local(undoDir_.filePath("undo.state")));
    if (!ok) control_.message("Could not load state\nthe machine before the last load is gone");
    canUndo_ = false;
    undo_->setEnabled(false);
    return ok;
}

void TSlotMenus::Saved(int slot) {
    WritePreview(control_.picture(), control_.stateFile(slot));
}

QString TSlotMenus::Screenshot(const QString& dir) {
    return WriteScreenshot(control_.picture(), QString::fromLocal8Bit(PceRomFileName().c_str()), dir);
}

} // namespace tessel
