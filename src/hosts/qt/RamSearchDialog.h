// The RAM search window (PCE > RAM Search): a new search takes a snapshot of work RAM, each
// narrowing another, keeping the offsets whose byte or 16-bit word compares as chosen with the
// last snapshot or a value typed in; the candidates are listed with their values, and Make Cheat
// turns the one selected into a cheat that holds its value. It stays open beside the game, which
// runs on between the steps.
#pragma once
#include "debug/RamSearch.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tessel {

class TRamSearchDialog final : public QDialog {
  public:
    // `makeCheat` is given the work RAM byte's physical address, the value it is to hold and a
    // name for the cheat.
    using MakeCheat = std::function<void(uint32_t address, uint8_t value, const QString& name)>;
    TRamSearchDialog(QWidget* parent, MakeCheat makeCheat);

    // The controls, by what they do.
    QComboBox* width = nullptr;   // 8 bits, 16 bits
    QComboBox* compare = nullptr; // equal, not equal, greater, less
    QComboBox* against = nullptr; // the last snapshot, the value
    QLineEdit* value = nullptr;   // decimal, or hexadecimal after $ or 0x
    QPushButton* newSearch = nullptr;
    QPushButton* narrow = nullptr;
    QPushButton* cheatButton = nullptr; // Make Cheat
    QLabel* count = nullptr;            // "N candidates"
    QTableWidget* candidates = nullptr;

    const TRamSearch& Search() const { return search_; }

  private:
    void NewSearch();
    void Narrow();
    void MakeCheatClick();
    void ShowCandidates();

    TRamSearch search_;
    MakeCheat makeCheat_;
};

} // namespace tessel
