#include "hosts/qt/CheatsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tessel {

namespace {
enum Column { ColumnOn, ColumnCode, ColumnName, ColumnCount };

std::optional<TCheat> Parsed(const QString& code, QString& error) {
    std::string reason;
    std::optional<TCheat> cheat = CheatParse(code.toStdString(), reason);
    if (!cheat) error = QString::fromStdString(reason);
    return cheat;
}
} // namespace

TCheatsDialog::TCheatsDialog(QWidget* parent, std::vector<TCheatEntry>& entries,
                             std::function<void()> changed)
    : QDialog(parent), entries_(entries), changed_(std::move(changed)) {
    setWindowTitle("Cheats");
    table = new QTableWidget(0, ColumnCount, this);
    table->setHorizontalHeaderLabels({"On", "Code", "Name"});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    add = new QPushButton("&Add...", this);
    edit = new QPushButton("&Edit...", this);
    remove = new QPushButton("&Remove", this);
    auto* close = new QPushButton("Close", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, edit, remove})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);
    resize(460, 320);
    connect(add, &QPushButton::clicked, this, &TCheatsDialog::AddClick);
    connect(edit, &QPushButton::clicked, this, &TCheatsDialog::EditClick);
    connect(remove, &QPushButton::clicked, this, &TCheatsDialog::RemoveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(table, &QTableWidget::cellChanged, this, &TCheatsDialog::ItemChanged);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column != ColumnOn) EditClick();
    });
    Show();
}

void TCheatsDialog::Show() {
    showing_ = true;
    table->setRowCount(static_cast<int>(entries_.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const TCheatEntry& entry = entries_[size_t(row)];
        auto* on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        on->setCheckState(entry.enabled ? Qt::Checked : Qt::Unchecked);
        table->setItem(row, ColumnOn, on);
        table->setItem(row, ColumnCode, new QTableWidgetItem(QString::fromStdString(CheatCode(entry.cheat))));
        table->setItem(row, ColumnName, new QTableWidgetItem(QString::fromStdString(entry.name)));
    }
    showing_ = false;
}

bool TCheatsDialog::AddCheat(const QString& code, const QString& name, QString& error) {
    std::optional<TCheat> cheat = Parsed(code, error);
    if (!cheat) return false;
    entries_.push_back({*cheat, true, name.trimmed().toStdString()});
    Show();
    changed_();
    return true;
}

bool TCheatsDialog::EditCheat(int row, const QString& code, const QString& name, QString& error) {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return false;
    std::optional<TCheat> cheat = Parsed(code, error);
    if (!cheat) return false;
    entries_[size_t(row)].cheat = *cheat;
    entries_[size_t(row)].name = name.trimmed().toStdString();
    Show();
    changed_();
    return true;
}

void TCheatsDialog::ItemChanged(int row, int column) {
    if (showing_ || column != ColumnOn || row >= static_cast<int>(entries_.size())) return;
    entries_[size_t(row)].enabled = table->item(row, column)->checkState() == Qt::Checked;
    changed_();
}

void TCheatsDialog::AddClick() {
    Ask("Add Cheat", "1F0000:00", QString(),
        [this](const QString& code, const QString& name, QString& error) {
            return AddCheat(code, name, error);
        });
}

void TCheatsDialog::EditClick() {
    const int row = table->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    const TCheatEntry& entry = entries_[size_t(row)];
    Ask("Edit Cheat", QString::fromStdString(CheatCode(entry.cheat)), QString::fromStdString(entry.name),
        [this, row](const QString& code, const QString& name, QString& error) {
            return EditCheat(row, code, name, error);
        });
}

void TCheatsDialog::RemoveClick() {
    const int row = table->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    entries_.erase(entries_.begin() + row);
    Show();
    changed_();
}

bool TCheatsDialog::Ask(const QString& title, QString code, QString name,
                        const std::function<bool(const QString&, const QString&, QString&)>& take) {
    QDialog ask(this);
    ask.setWindowTitle(title);
    auto* codeField = new QLineEdit(code, &ask);
    auto* nameField = new QLineEdit(name, &ask);
    auto* problem = new QLabel(&ask);
    problem->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    auto* form = new QFormLayout(&ask);
    form->addRow("Code", codeField);
    form->addRow("Name", nameField);
    form->addRow(problem);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &ask, [&] {
        QString error;
        if (take(codeField->text(), nameField->text(), error))
            ask.accept();
        else
            problem->setText(error);
    });
    const bool taken = ask.exec() == QDialog::Accepted;
    activateWindow(); // the keyboard back here, also where no window manager gives it
    return taken;
}

} // namespace tessel
