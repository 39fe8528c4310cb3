// The breakpoints dialog: every breakpoint with its check box (enabled), and a row to add one of
// any kind, addresses given in hexadecimal or by a label of the ROM's symbols.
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

  private:
    void Fill();
    void Changed(QListWidgetItem* item);
    void RemoveSelected();
    bool ParseAddress(const QString& text, uint16_t& value) const;

    TDebugMenu& menu_;
    QListWidget* list_ = nullptr;
    QComboBox *kind_ = nullptr, *space_ = nullptr;
    QLineEdit *first_ = nullptr, *last_ = nullptr, *bank_ = nullptr;
    bool filling_ = false;
};

} // namespace tessel
