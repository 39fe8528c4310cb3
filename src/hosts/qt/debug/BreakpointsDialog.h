// The breakpoints dialog: every breakpoint with its check box (enabled), its condition and how
// often it has been hit, and a row to add one of any kind, addresses given in hexadecimal or by a
// label of the ROM's symbols, with an optional condition (an expression, as the watch list takes)
// and hit count (N: from the Nth hit on; %N: every Nth).
#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace tessel {

class TDebugMenu;

class TBreakpointsDialog final : public QDialog {
  public:
    TBreakpointsDialog(TDebugMenu& menu, QWidget* parent);

    // Adds a breakpoint from the fields; false (and a message in the title) when they do not
    // make one.
    bool AddFromFields();
    QListWidget* list() const { return list_; }
    QComboBox* kind() const { return kind_; }
    QComboBox* space() const { return space_; }
    QLineEdit* first() const { return first_; }
    QLineEdit* last() const { return last_; }
    QLineEdit* bank() const { return bank_; }
    QLineEdit* condition() const { return condition_; }
    QLineEdit* hits() const { return hits_; }

  private:
    void Fill();
    void Changed(QListWidgetItem* item);
    void RemoveSelected();

    TDebugMenu& menu_;
    QListWidget* list_ = nullptr;
    QComboBox *kind_ = nullptr, *space_ = nullptr;
    QLineEdit *first_ = nullptr, *last_ = nullptr, *bank_ = nullptr, *condition_ = nullptr, *hits_ = nullptr;
    bool filling_ = false;
};

} // namespace tessel
