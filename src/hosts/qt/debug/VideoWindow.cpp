#include "hosts/qt/debug/VideoWindow.h"

#include "debug/Snapshot.h"
#include "debug/VideoDecode.h"
#include "emulation/PCE.h"
#include "hosts/qt/debug/DebugMenu.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessel {

namespace {

constexpr int FrameMilliseconds = 16;

QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// A grid of cells of `size` pixels, `columns` a row, each drawn by `draw` into `pixels`.
template <class Draw> QImage Sheet(int count, int columns, int size, Draw draw) {
    QImage image = Blank(columns * size, (count + columns - 1) / columns * size);
    std::vector<uint32_t> pixels(static_cast<size_t>(size * size));
    for (int n = 0; n < count; ++n) {
        draw(n, pixels.data());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(n % columns * size + x, n / columns * size + y,
                               pixels[static_cast<size_t>(y * size + x)]);
    }
    return image;
}

QScrollArea* Scrolled(QWidget* widget) {
    auto* area = new QScrollArea;
    area->setWidget(widget);
    return area;
}

} // namespace

QImage TVideoWindow::TilesImage(const TMachineSnapshot& m, int palette) {
    return Sheet(TileCount, 32, 8, [&](int n, uint32_t* out) { TilePixels(m, n, palette, out); });
}

QImage TVideoWindow::SpritePatternsImage(const TMachineSnapshot& m, int palette) {
    return Sheet(SpritePatternCount, 32, 16,
                 [&](int n, uint32_t* out) { SpritePatternPixels(m, n, palette, out); });
}

QImage TVideoWindow::MapImage(const TMachineSnapshot& m) {
    int width = MapColumns(m) * 8, height = MapRows(m) * 8;
    std::vector<uint32_t> pixels = MapPixels(m);
    QImage image = Blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
    // The display window, wrapping round the map as the background does.
    TWindow window = VisibleWindow(m);
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 0));
    int left = window.left % width, top = window.top % height;
    for (int dx : {0, -width})
        for (int dy : {0, -height})
            painter.drawRect(left + dx, top + dy, window.width - 1, window.height - 1);
    painter.end();
    return image;
}

QImage TVideoWindow::PaletteImage(const TMachineSnapshot& m) {
    constexpr int Swatch = 12;
    return Sheet(PaletteEntries, 16, Swatch,
                 [&](int n, uint32_t* out) { std::fill(out, out + Swatch * Swatch, PaletteRgb(m, n)); });
}

TVideoWindow::TVideoWindow(TDebugMenu& menu) : QWidget(nullptr, Qt::Window), menu_(menu) {
    setWindowTitle("Video");
    tabs_ = new QTabWidget(this);
    tiles_ = new QLabel;
    patterns_ = new QLabel;
    map_ = new QLabel;
    colours_ = new QLabel;
    sprites_ = new QTableWidget(SpriteCount, 9);
    sprites_->setHorizontalHeaderLabels(
        {"Picture", "X", "Y", "Size", "Pattern", "Palette", "Priority", "Flip X", "Flip Y"});
    sprites_->setIconSize(QSize(64, 64));
    sprites_->verticalHeader()->setDefaultSectionSize(68);
    registers_ = new QTableWidget(0, 2);
    registers_->setHorizontalHeaderLabels({"Register", "Value"});
    registers_->horizontalHeader()->setStretchLastSection(true);
    tabs_->addTab(Scrolled(tiles_), "Tiles");
    tabs_->addTab(Scrolled(patterns_), "Sprite patterns");
    tabs_->addTab(Scrolled(map_), "Map");
    tabs_->addTab(sprites_, "Sprites");
    tabs_->addTab(Scrolled(colours_), "Palette");
    tabs_->addTab(registers_, "Registers");
    palette_ = new QSpinBox(this);
    palette_->setRange(0, 15);
    palette_->setPrefix("palette ");
    auto* refresh = new QPushButton("Refresh", this);
    connect(refresh, &QPushButton::clicked, this, &TVideoWindow::Refresh);
    connect(palette_, &QSpinBox::valueChanged, this, &TVideoWindow::Refresh);
    connect(tabs_, &QTabWidget::currentChanged, this, &TVideoWindow::Refresh);
    auto* top = new QHBoxLayout;
    top->addWidget(palette_);
    top->addStretch();
    top->addWidget(refresh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_);
    timer_ = new QTimer(this);
    timer_->setInterval(FrameMilliseconds);
    connect(timer_, &QTimer::timeout, this, &TVideoWindow::Refresh);
    resize(1100, 760);
}

void TVideoWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    menu_.ViewerShown(true);
    Refresh();
    timer_->start();
}

void TVideoWindow::hideEvent(QHideEvent* event) {
    timer_->stop();
    menu_.ViewerShown(false);
    QWidget::hideEvent(event);
}

void TVideoWindow::Show(VideoView view) {
    tabs_->setCurrentIndex(static_cast<int>(view));
    show();
    raise();
    Refresh();
}

void TVideoWindow::Place(QLabel* label, const QImage& image, int scale) {
    label->setPixmap(QPixmap::fromImage(image.scaled(image.size() * scale)));
    label->resize(label->pixmap().size());
}

void TVideoWindow::FillSprites(const TMachineSnapshot& m) {
    for (int i = 0; i < SpriteCount; ++i) {
        TSpriteInfo s = SpriteInfo(m, i);
        std::vector<uint32_t> pixels = SpritePixels(m, s);
        QImage picture = Blank(s.width, s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                picture.setPixel(x, y, pixels[static_cast<size_t>(y * s.width + x)]);
        auto set = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            sprites_->setItem(i, column, item);
            return item;
        };
        set(0, QString::number(i))
            ->setIcon(QIcon(QPixmap::fromImage(picture.scaled(s.width * 2, s.height * 2))));
        set(1, QString::number(s.x));
        set(2, QString::number(s.y));
        set(3, QString("%1x%2").arg(s.width).arg(s.height));
        set(4, QString::number(s.pattern));
        set(5, QString::number(s.palette));
        set(6, s.front ? "front" : "behind");
        set(7, s.flipX ? "yes" : "no");
        set(8, s.flipY ? "yes" : "no");
    }
}

void TVideoWindow::FillRegisters(const TMachineSnapshot& m) {
    auto rows = VideoRegisterRows(m);
    registers_->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        registers_->setItem(static_cast<int>(i), 0,
                            new QTableWidgetItem(QString::fromStdString(rows[i].first)));
        registers_->setItem(static_cast<int>(i), 1,
                            new QTableWidgetItem(QString::fromStdString(rows[i].second)));
    }
}

void TVideoWindow::Refresh() {
    if (!PceIsRomLoaded()) return;
    const TMachineSnapshot& m = menu_.Snapshot();
    switch (static_cast<VideoView>(tabs_->currentIndex())) {
    case VideoView::Tiles: Place(tiles_, TilesImage(m, palette_->value()), 2); break;
    case VideoView::SpritePatterns: Place(patterns_, SpritePatternsImage(m, palette_->value()), 2); break;
    case VideoView::Map: Place(map_, MapImage(m), 2); break;
    case VideoView::Palette: Place(colours_, PaletteImage(m), 2); break;
    case VideoView::Sprites: FillSprites(m); break;
    case VideoView::Registers: FillRegisters(m); break;
    }
}

} // namespace tessel
