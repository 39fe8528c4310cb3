#include "hosts/qt/RamSearchDialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace tessel {

namespace {
// More rows than a person reads; the count says how many there are.
constexpr int ShownCandidates = 1000;

// A number as typed: decimal, or hexadecimal after "$" or "0x"; within what `width` holds.
std::optional<uint32_t> TypedValue(QString text, RamWidth width) {
    text = text.trimmed();
    int base = 10;
    if (text.startsWith('$')) {
        text.remove(0, 1);
        base = 16;
    } else if (text.startsWith("0x", Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const uint32_t number = text.toUInt(&ok, base);
    if (!ok || number > (width == RamWidth::Word ? 0xFFFFu : 0xFFu)) return std::nullopt;
    return number;
}
} // namespace

TRamSearchDialog::TRamSearchDialog(QWidget* parent, MakeCheat makeCheat)
    : QDialog(parent), makeCheat_(std::move(makeCheat)) {
    setWindowTitle("RAM Search");
    width = new QComboBox(this);
    width->addItems({"8 bits", "16 bits"});
    newSearch = new QPushButton("&New Search", this);
    compare = new QComboBox(this);
    compare->addItems({"equal to", "not equal to", "greater than", "less than"});
    against = new QComboBox(this);
    against->addItems({"the last snapshot", "the value"});
    value = new QLineEdit(this);
    value->setPlaceholderText("value ($hex)");
    narrow = new QPushButton("Na&rrow", this);
    count = new QLabel(this);
    candidates = new QTableWidget(0, 3, this);
    candidates->setHorizontalHeaderLabels({"Offset", "Address", "Value"});
    candidates->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    candidates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    candidates->setSelectionBehavior(QAbstractItemView::SelectRows);
    candidates->setSelectionMode(QAbstractItemView::SingleSelection);
    candidates->verticalHeader()->hide();
    candidates->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cheatButton = new QPushButton("Make &Cheat", this);

    auto* top = new QHBoxLayout;
    top->addWidget(width);
    top->addWidget(newSearch);
    top->addStretch();
    auto* step = new QHBoxLayout;
    step->addWidget(compare);
    step->addWidget(against);
    step->addWidget(value);
    step->addWidget(narrow);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count);
    bottom->addStretch();
    bottom->addWidget(cheatButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(step);
    layout->addWidget(candidates);
    layout->addLayout(bottom);
    resize(480, 420);

    connect(newSearch, &QPushButton::clicked, this, &TRamSearchDialog::NewSearch);
    connect(narrow, &QPushButton::clicked, this, &TRamSearchDialog::Narrow);
    connect(cheatButton, &QPushButton::clicked, this, &TRamSearchDialog::MakeCheatClick);
    connect(against, &QComboBox::currentIndexChanged, this, [this](int i) { value->setEnabled(i == 1); });
    connect(candidates, &QTableWidget::itemSelectionChanged, this,
            [this] { cheatButton->setEnabled(!candidates->selectedItems().isEmpty()); });
    value->setEnabled(false);
    ShowCandidates();
}

void TRamSearchDialog::NewSearch() {
    search_.Start(RamSnapshot(), static_cast<RamWidth>(width->currentIndex()));
    ShowCandidates();
}

void TRamSearchDialog::Narrow() {
    std::optional<uint32_t> number;
    if (against->currentIndex() == 1) {
        number = TypedValue(value->text(), search_.Width());
        if (!number) {
            count->setText(QString("\"%1\" is not a value of %2")
                               .arg(value->text(), width->itemText(int(search_.Width()))));
            return;
        }
    }
    search_.Narrow(RamSnapshot(), static_cast<RamCompare>(compare->currentIndex()), number);
    ShowCandidates();
}

void TRamSearchDialog::ShowCandidates() {
    const std::vector<uint16_t>& offsets = search_.Candidates();
    const int digits = search_.Width() == RamWidth::Word ? 4 : 2;
    const int rows = std::min(static_cast<int>(offsets.size()), ShownCandidates);
    candidates->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const uint16_t offset = offsets[size_t(row)];
        const uint32_t now = search_.Value(offset);
        const QString texts[] = {QString::asprintf("%04X", offset),
                                 QString::asprintf("%06X", WorkRamAddress(offset)),
                                 QString("%1 ($%2)").arg(now).arg(now, digits, 16, QChar('0')).toUpper()};
        for (int column = 0; column < 3; ++column)
            candidates->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    count->setText(search_.Started() ? QString("%1 candidates").arg(offsets.size()) : "no search yet");
    narrow->setEnabled(search_.Started());
    cheatButton->setEnabled(!candidates->selectedItems().isEmpty());
}

// A word is held by two cheats, one for each of its bytes.
void TRamSearchDialog::MakeCheatClick() {
    const QList<QTableWidgetItem*> selected = candidates->selectedItems();
    if (selected.isEmpty()) return;
    const uint16_t offset = search_.Candidates()[size_t(selected.first()->row())];
    const uint32_t now = search_.Value(offset);
    const QString name = QString("RAM %1").arg(offset, 4, 16, QChar('0')).toUpper();
    if (search_.Width() == RamWidth::Byte) {
        makeCheat_(WorkRamAddress(offset), static_cast<uint8_t>(now), name);
        return;
    }
    makeCheat_(WorkRamAddress(offset), static_cast<uint8_t>(now), name + " low");
    makeCheat_(WorkRamAddress(offset + 1u), static_cast<uint8_t>(now >> 8), name + " high");
}

} // namespace tessel
