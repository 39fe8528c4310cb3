#include "hosts/qt/debug/MemoryWindow.h"

#include "cpu/CPU.h"
#include "debug/Snapshot.h"
#include "emulation/PCE.h"
#include "hosts/qt/debug/DebugMenu.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tessel {

TMemoryWindow::TMemoryWindow(TDebugMenu& menu) : QWidget(nullptr, Qt::Window), menu_(menu) {
    setWindowTitle("Memory");
    region_ = new QComboBox(this);
    region_->addItems({"Work RAM", "ROM bank", "VRAM", "Palette", "Sprite table"});
    bank_ = new QSpinBox(this);
    bank_->setRange(0, SnapshotRomBankLast);
    bank_->setPrefix("bank ");
    goTo_ = new QLineEdit(this);
    goTo_->setPlaceholderText("go to offset (hex)");
    search_ = new QLineEdit(this);
    search_->setPlaceholderText("search bytes (hex)");
    auto* refresh = new QPushButton("Refresh", this);
    table_ = new QTableWidget(0, 16, this);
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QStringList columns;
    for (int i = 0; i < 16; ++i)
        columns << QString::asprintf("%X", i);
    table_->setHorizontalHeaderLabels(columns);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table_, &QTableWidget::itemChanged, this, &TMemoryWindow::CellEdited);
    auto select = [this] { ShowRegion(static_cast<MemoryRegion>(region_->currentIndex()), bank_->value()); };
    connect(region_, &QComboBox::currentIndexChanged, this, select);
    connect(bank_, &QSpinBox::valueChanged, this, select);
    connect(refresh, &QPushButton::clicked, this, &TMemoryWindow::Refresh);
    connect(goTo_, &QLineEdit::returnPressed, this, [this] { GoTo(goTo_->text().toInt(nullptr, 16)); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
    auto* top = new QHBoxLayout;
    top->addWidget(region_);
    top->addWidget(bank_);
    top->addWidget(goTo_);
    top->addWidget(search_);
    top->addWidget(refresh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_);
    resize(720, 560);
    ShowRegion(MemoryRegion::WorkRam);
}

int TMemoryWindow::Size() const {
    switch (shown_) {
    case MemoryRegion::WorkRam:
    case MemoryRegion::RomBank: return CpuBankSize;
    case MemoryRegion::Vram: return VramWords * 2;
    case MemoryRegion::Palette: return 512 * 2;
    case MemoryRegion::SpriteTable: return 64 * 4 * 2;
    }
    return 0;
}

// Word regions are shown as their bytes, low byte first.
uint8_t TMemoryWindow::Read(const TMachineSnapshot& m, int offset) const {
    auto low = [offset](uint16_t word) { return static_cast<uint8_t>(offset & 1 ? word >> 8 : word); };
    switch (shown_) {
    case MemoryRegion::WorkRam: return m.workRam[offset];
    case MemoryRegion::RomBank: return m.rom[offset];
    case MemoryRegion::Vram: return low(m.vram[offset >> 1]);
    case MemoryRegion::Palette: return low(m.palette.Entries[offset >> 1]);
    case MemoryRegion::SpriteTable: return low(m.vdc.SpriteTable[offset >> 3][(offset >> 1) & 3]);
    }
    return 0;
}

void TMemoryWindow::Write(int offset, uint8_t value) {
    auto merge = [offset, value](uint16_t word) {
        return static_cast<uint16_t>(offset & 1 ? (word & 0x00FF) | value << 8 : (word & 0xFF00) | value);
    };
    switch (shown_) {
    case MemoryRegion::WorkRam: RamBanks.work[offset] = value; break;
    case MemoryRegion::RomBank: BankTable[bank_->value()].storage[offset] = value; break;
    case MemoryRegion::Vram: {
        int word = offset >> 1;
        Vram[word] = merge(Vram[word]);
        VdcMarkWritten(static_cast<uint32_t>(word)); // the renderers decode it again
    } break;
    case MemoryRegion::Palette: PaletteSetEntry(offset >> 1, merge(PaletteEntry(offset >> 1))); break;
    case MemoryRegion::SpriteTable: {
        uint16_t& word = Vdc.SpriteTable[offset >> 3][(offset >> 1) & 3];
        word = merge(word);
    } break;
    }
}

void TMemoryWindow::ShowRegion(MemoryRegion region, int bank) {
    shown_ = region;
    filling_ = true;
    region_->setCurrentIndex(static_cast<int>(region));
    bank_->setValue(bank);
    bank_->setEnabled(region == MemoryRegion::RomBank);
    filling_ = false;
    menu_.SetSnapshotRomBank(bank);
    Refresh();
}

void TMemoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    menu_.ViewerShown(true);
    Refresh();
}

void TMemoryWindow::hideEvent(QHideEvent* event) {
    menu_.ViewerShown(false);
    QWidget::hideEvent(event);
}

void TMemoryWindow::Refresh() {
    filling_ = true;
    int rows = Size() / 16;
    table_->setRowCount(rows);
    QStringList labels;
    for (int row = 0; row < rows; ++row)
        labels << QString::asprintf("%04X", row * 16);
    table_->setVerticalHeaderLabels(labels);
    bool loaded = PceIsRomLoaded();
    const TMachineSnapshot& m = menu_.Snapshot();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 16; ++column) {
            QString text = loaded ? QString::asprintf("%02X", Read(m, row * 16 + column)) : "--";
            if (QTableWidgetItem* item = table_->item(row, column))
                item->setText(text);
            else
                table_->setItem(row, column, new QTableWidgetItem(text));
        }
    filling_ = false;
}

int TMemoryWindow::ByteAt(int offset) const {
    if (offset < 0 || offset >= Size() || !PceIsRomLoaded()) return -1;
    return Read(menu_.Snapshot(), offset);
}

bool TMemoryWindow::Edit(int offset, uint8_t value) {
    if (offset < 0 || offset >= Size() || !PceIsRomLoaded()) return false;
    menu_.WithPaused([&] {
        Write(offset, value);
        PceChangedFromOutside();
        menu_.Snapshot(); // taken again, edit included
        menu_.travel().KeepNow();
    });
    return true;
}

void TMemoryWindow::CellEdited(QTableWidgetItem* item) {
    if (filling_) return;
    bool ok = false;
    uint32_t value = item->text().trimmed().toUInt(&ok, 16);
    int offset = item->row() * 16 + item->column();
    if (ok && value <= 0xFF) Edit(offset, static_cast<uint8_t>(value));
    filling_ = true;
    item->setText(QString::asprintf("%02X", ByteAt(offset) & 0xFF));
    filling_ = false;
}

void TMemoryWindow::GoTo(int offset) {
    if (offset < 0 || offset >= Size()) return;
    table_->setCurrentCell(offset / 16, offset % 16);
    table_->scrollToItem(table_->item(offset / 16, offset % 16));
}

int TMemoryWindow::SelectedOffset() const {
    return table_->currentRow() < 0 ? -1 : table_->currentRow() * 16 + table_->currentColumn();
}

int TMemoryWindow::Search(const QString& hex) {
    QList<int> bytes;
    for (const QString& part : hex.split(' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        uint32_t value = part.toUInt(&ok, 16);
        if (!ok || value > 0xFF) return -1;
        bytes << static_cast<int>(value);
    }
    if (bytes.isEmpty() || !PceIsRomLoaded()) return -1;
    int size = Size(), from = SelectedOffset() + 1;
    const TMachineSnapshot& m = menu_.Snapshot();
    for (int n = 0; n < size; ++n) {
        int at = (from + n) % size;
        bool match = true;
        for (int i = 0; i < bytes.size() && match; ++i)
            match = at + i < size && Read(m, at + i) == bytes[i];
        if (match) {
            GoTo(at);
            return at;
        }
    }
    return -1;
}

} // namespace tessel
