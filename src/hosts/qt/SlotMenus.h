// What players see of their saved games: F12 screenshots, the ten slots of the ROM as two lists
// in the PCE menu (load, save) with the time each was saved and a small picture, and "Undo Load
// State", which brings back the machine as it was before the last state load. The picture of a
// slot is a PNG beside its state file (`game.pce.3.png`); the state file stays as it is.
#pragma once
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QAction;
class QStyle;

namespace tessel {

struct TSlotControl {
    std::function<QString(int)> stateFile; // the state file of slot n of the loaded ROM
    std::function<QImage()> picture;       // the picture now shown, at the console's resolution
    std::function<void(int)> load, save;   // as F3 and F2 do for slot n
    std::function<void(const QString&)> message;
};

// `dir/<ROM name>-<time>.png`, the folder made when missing; the file written, or empty.
QString WriteScreenshot(const QImage& picture, const QString& romFile, const QString& dir);
// The slot's picture beside its state file; false when it could not be written.
bool WritePreview(const QImage& picture, const QString& stateFile);
QString PreviewFile(const QString& stateFile);

class TSlotMenus final : public QObject {
  public:
    TSlotMenus(QObject* parent, QMenu& menu, TSlotControl control);
    ~TSlotMenus() override;

    // Before a state is loaded: keeps the machine as it is for Undo Load State.
    void KeepUndo();
    bool UndoLoad();
    bool CanUndo() const;
    // After a save of slot n: its picture.
    void Saved(int slot);
    // F12: the picture into the pictures folder; the file written, or empty.
    QString Screenshot(const QString& dir);

  private:
    void Fill(QMenu& list, bool saving);

    TSlotControl control_;
    QPointer<QMenu> loadList_, saveList_; // go with the main menu, whichever goes first
    QAction* undo_ = nullptr;
    std::unique_ptr<QStyle> listStyle_; // pictures in the lists large enough to tell them apart
    QTemporaryDir undoDir_;
    QString undoRom_; // the ROM the undo state belongs to
    bool canUndo_ = false;
};

} // namespace tessel
