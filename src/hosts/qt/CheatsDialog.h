// The Cheats dialog (PCE > Cheats): the game's cheats, each on or off, with its code and name;
// Add and Edit ask for a code (ADDRESS:VALUE or ADDRESS:VALUE:COMPARE, hexadecimal) and a name,
// and a code the machine refuses is shown with the reason and not taken. Every change takes
// effect at once, through `changed`.
#pragma once
#include "emulation/Cheats.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace tessel {

class TCheatsDialog final : public QDialog {
  public:
    TCheatsDialog(QWidget* parent, std::vector<TCheatEntry>& entries, std::function<void()> changed);

    // What Add and Edit do once a code and a name are given: false, with the reason in `error`,
    // for a code that is refused (nothing changes then).
    bool AddCheat(const QString& code, const QString& name, QString& error);
    bool EditCheat(int row, const QString& code, const QString& name, QString& error);

    QTableWidget* table = nullptr; // on (a check box), code, name; a row for each cheat
    QPushButton *add = nullptr, *edit = nullptr, *remove = nullptr;

  private:
    void Show();
    void AddClick();
    void EditClick();
    void RemoveClick();
    void ItemChanged(int row, int column);
    // Asks for a code and a name, starting from these; until one is taken or the user cancels.
    bool Ask(const QString& title, QString code, QString name,
             const std::function<bool(const QString&, const QString&, QString&)>& take);

    std::vector<TCheatEntry>& entries_;
    std::function<void()> changed_;
    bool showing_ = false; // the table is being filled: its changes are not the user's
};

} // namespace tessel
