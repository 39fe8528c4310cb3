#include "hosts/qt/debug/BreakpointsDialog.h"

#include "debug/Debugger.h"
#include "hosts/qt/debug/DebugMenu.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessel {

namespace {
const BreakKind Kinds[] = {BreakKind::Execute, BreakKind::Read,      BreakKind::Write,
                           BreakKind::Port,    BreakKind::Interrupt, BreakKind::Undefined};
}

TBreakpointsDialog::TBreakpointsDialog(TDebugMenu& menu, QWidget* parent) : QDialog(parent), menu_(menu) {
    setWindowTitle("Breakpoints");
    list_ = new QListWidget(this);
    connect(list_, &QListWidget::itemChanged, this, &TBreakpointsDialog::Changed);
    kind_ = new QComboBox(this);
    kind_->addItems({"Execution", "Read", "Write", "Port access", "Interrupt entry", "Undefined opcode"});
    space_ = new QComboBox(this);
    space_->addItems({"Logical addresses", "Work RAM offsets"});
    first_ = new QLineEdit(this);
    first_->setPlaceholderText("address or label");
    last_ = new QLineEdit(this);
    last_->setPlaceholderText("last address (a range)");
    bank_ = new QLineEdit(this);
    bank_->setPlaceholderText("any bank");
    condition_ = new QLineEdit(this);
    condition_->setPlaceholderText("always, or an expression: a == $12 && [counter] > 3");
    hits_ = new QLineEdit(this);
    hits_->setPlaceholderText("every hit, N from the Nth on, %N every Nth");
    auto* form = new QFormLayout;
    form->addRow("Kind", kind_);
    form->addRow("Space", space_);
    form->addRow("From", first_);
    form->addRow("To", last_);
    form->addRow("Bank mapped", bank_);
    form->addRow("Condition", condition_);
    form->addRow("Hit count", hits_);
    auto* add = new QPushButton("Add", this);
    auto* remove = new QPushButton("Remove", this);
    auto* close = new QPushButton("Close", this);
    connect(add, &QPushButton::clicked, this, [this] { AddFromFields(); });
    connect(remove, &QPushButton::clicked, this, &TBreakpointsDialog::RemoveSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    Fill();
}

void TBreakpointsDialog::Fill() {
    filling_ = true;
    list_->clear();
    const auto& all = DebugBreakpoints();
    for (size_t i = 0; i < all.size(); ++i) {
        const TBreakpoint& b = all[i];
        int index = static_cast<int>(i);
        QString text =
            QString::fromStdString(BreakpointText(b, DebugBreakpointCondition(index))).remove(" off");
        if (b.kind == BreakKind::Execute) {
            const std::string* name = menu_.symbols().NameAt(b.first, b.bank);
            if (name) text += QString(" (%1)").arg(QString::fromStdString(*name));
        }
        if (uint32_t hits = DebugHitCount(index)) text += QString(", hit %1 times").arg(hits);
        auto* item = new QListWidgetItem(text, list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.enabled ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

void TBreakpointsDialog::Changed(QListWidgetItem* item) {
    if (filling_) return;
    int row = list_->row(item);
    bool enabled = item->checkState() == Qt::Checked;
    menu_.WithPaused([&] { DebugEnableBreakpoint(row, enabled); });
    menu_.SaveBreakpoints();
}

void TBreakpointsDialog::RemoveSelected() {
    int row = list_->currentRow();
    if (row < 0) return;
    menu_.WithPaused([&] { DebugRemoveBreakpoint(row); });
    menu_.SaveBreakpoints();
    Fill();
}

bool TBreakpointsDialog::AddFromFields() {
    TBreakpoint b;
    b.kind = Kinds[kind_->currentIndex()];
    b.space = space_->currentIndex() == 0 ? MemorySpace::Logical : MemorySpace::WorkRam;
    bool needsAddress = b.kind != BreakKind::Interrupt && b.kind != BreakKind::Undefined;
    if (needsAddress) {
        if (!menu_.ParseAddress(first_->text(), b.first)) {
            setWindowTitle("Breakpoints: not an address or label");
            return false;
        }
        b.last = b.first;
        if (!last_->text().trimmed().isEmpty() && !menu_.ParseAddress(last_->text(), b.last)) {
            setWindowTitle("Breakpoints: not an address or label");
            return false;
        }
        if (!bank_->text().trimmed().isEmpty()) {
            bool ok = false;
            uint32_t bank = bank_->text().trimmed().remove('$').toUInt(&ok, 16);
            if (!ok || bank > 255) {
                setWindowTitle("Breakpoints: not a bank");
                return false;
            }
            b.bank = static_cast<int>(bank);
        }
    }
    if (!hits_->text().trimmed().isEmpty() &&
        !ParseHitCount(hits_->text().trimmed().toStdString(), b.hits, b.everyNth)) {
        setWindowTitle("Breakpoints: a hit count is N or %N");
        return false;
    }
    std::string condition = condition_->text().trimmed().toStdString();
    // What the text form could not read back is not taken either.
    TBreakpoint check;
    std::string text = BreakpointText(b, condition);
    if (text.size() > BreakpointLineMaxBytes || !ParseBreakpoint(text, check)) {
        setWindowTitle("Breakpoints: not a breakpoint");
        return false;
    }
    std::string error;
    int added = -1;
    menu_.WithPaused([&] { added = DebugAddBreakpoint(b, condition, &error); });
    if (added < 0) {
        setWindowTitle("Breakpoints: " + QString::fromStdString(error));
        return false;
    }
    menu_.SaveBreakpoints();
    setWindowTitle("Breakpoints");
    Fill();
    return true;
}

} // namespace tessel
