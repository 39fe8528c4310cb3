// The memory viewer and editor: work RAM, a ROM bank, VRAM, the palette and the sprite table as
// rows of 16 hex bytes, read from the viewers' snapshot; go to an offset, search for bytes, and
// edit a byte in place (the edit reaches the running machine at once).
#pragma once
#include <QWidget>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace tessel {

class TDebugMenu;
struct TMachineSnapshot;

enum class MemoryRegion { WorkRam, RomBank, Vram, Palette, SpriteTable };

class TMemoryWindow final : public QWidget {
  public:
    explicit TMemoryWindow(TDebugMenu& menu);

    void ShowRegion(MemoryRegion region, int bank = 0);
    void Refresh();
    // The byte at an offset of the region shown, and its edit as the table makes it.
    int ByteAt(int offset) const;
    bool Edit(int offset, uint8_t value);
    // Selects the first match of `hex` (bytes in hex, spaces between) at or after the selected
    // byte; the offset found, or -1.
    int Search(const QString& hex);
    void GoTo(int offset);
    int SelectedOffset() const;
    QTableWidget* table() const { return table_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int Size() const;
    uint8_t Read(const TMachineSnapshot& m, int offset) const;
    void Write(int offset, uint8_t value);
    void CellEdited(QTableWidgetItem* item);

    TDebugMenu& menu_;
    QComboBox* region_ = nullptr;
    QSpinBox* bank_ = nullptr;
    QLineEdit *goTo_ = nullptr, *search_ = nullptr;
    QTableWidget* table_ = nullptr;
    MemoryRegion shown_ = MemoryRegion::WorkRam;
    bool filling_ = false;
};

} // namespace tessel
