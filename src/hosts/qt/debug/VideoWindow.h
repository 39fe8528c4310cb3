// The video viewers, one tab each: VRAM as 8x8 background tiles and as 16x16 sprite patterns in
// a chosen palette, the whole background map with the display window drawn on it, the 64
// sprites with their pictures and attributes, the 512 palette entries, and the video
// registers decoded. The tab shown refreshes once per frame while the window is open.
#pragma once
#include <QImage>
#include <QWidget>

class QLabel;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace tessel {

class TDebugMenu;
struct TMachineSnapshot;

enum class VideoView { Tiles, SpritePatterns, Map, Sprites, Palette, Registers };

class TVideoWindow final : public QWidget {
  public:
    explicit TVideoWindow(TDebugMenu& menu);

    void Show(VideoView view);
    void Refresh();
    // A snapshot's pictures, one pixel per console pixel.
    static QImage TilesImage(const TMachineSnapshot& m, int palette);
    static QImage SpritePatternsImage(const TMachineSnapshot& m, int palette);
    static QImage MapImage(const TMachineSnapshot& m);
    static QImage PaletteImage(const TMachineSnapshot& m);
    QTableWidget* sprites() const { return sprites_; }
    QTableWidget* registers() const { return registers_; }
    QSpinBox* palette() const { return palette_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Place(QLabel* label, const QImage& image, int scale);
    void FillSprites(const TMachineSnapshot& m);
    void FillRegisters(const TMachineSnapshot& m);

    TDebugMenu& menu_;

    QTabWidget* tabs_ = nullptr;
    QSpinBox* palette_ = nullptr;
    QLabel *tiles_ = nullptr, *patterns_ = nullptr, *map_ = nullptr, *colours_ = nullptr;
    QTableWidget *sprites_ = nullptr, *registers_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace tessel
