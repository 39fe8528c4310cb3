#include "hosts/qt/DisplayWidget.h"

#include <QImage>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tessel {

namespace {
// RGB565 to 0xffRRGGBB, each field widened by repeating its top bits.
uint32_t Rgb32(uint16_t pixel) {
    const uint32_t red = pixel >> 11, green = (pixel >> 5) & 63, blue = pixel & 31;
    return 0xFF000000u | (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 |
           (blue << 3 | blue >> 2);
}

QSize DeviceSize(const QWidget& widget) {
    qreal ratio = widget.devicePixelRatioF();
    return {static_cast<int>(std::lround(widget.width() * ratio)),
            static_cast<int>(std::lround(widget.height() * ratio))};
}

class RasterSurface final : public QWidget {
  public:
    explicit RasterSurface(TDXDraw& owner) : QWidget(&owner), owner_(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_.PaintPicture(painter, DeviceSize(*this));
    }

  private:
    TDXDraw& owner_;
};

class OpenGlSurface final : public QOpenGLWidget {
  public:
    explicit OpenGlSurface(TDXDraw& owner) : QOpenGLWidget(&owner), owner_(owner) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSwapInterval(1); // each swap waits for the display's refresh
        setFormat(format);
    }

  protected:
    void paintGL() override {
        QPainter painter(this);
        owner_.PaintPicture(painter, DeviceSize(*this));
    }

  private:
    TDXDraw& owner_;
};
} // namespace

// Only a graphics processor's OpenGL: a software renderer (Mesa's llvmpipe, softpipe or swrast,
// as under Xvfb) drew blox in a window at 75% of a core where the plain widget needs 4%.
bool OpenGlAvailable() {
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString name = QString::fromLatin1(renderer ? renderer : "").toLower();
    context.doneCurrent();
    return !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe") &&
           !name.contains("swrast") && !name.contains("software");
}

int TelevisionDots(int32_t dotClock) {
    return static_cast<int>(std::lround(256.0 * dotClock / DotClock5Mhz));
}

double PixelAspect(int32_t dotClock, Shape shape) {
    return shape == Shape::Square ? 1.0 : TelevisionDotAspect(dotClock);
}

namespace {
QRect ShownPart(QSize frame, int32_t dotClock, const ViewOptions& view) {
    if (!view.cropOverscan) return {QPoint(0, 0), frame};
    int width = std::min(frame.width(), TelevisionDots(dotClock));
    int height = std::min(frame.height(), TelevisionLines);
    return {(frame.width() - width) / 2, (frame.height() - height) / 2, width, height};
}
} // namespace

QSize PictureSize(int factor, QSize frame, int32_t dotClock, const ViewOptions& view) {
    QRect shown = ShownPart(frame, dotClock, view);
    double width = shown.width() * PixelAspect(dotClock, view.shape) * factor;
    return {static_cast<int>(std::lround(width)), shown.height() * factor};
}

Placement PlacePicture(QSize area, QSize frame, int32_t dotClock, const ViewOptions& view) {
    QRect shown = ShownPart(frame, dotClock, view);
    if (shown.isEmpty()) return {shown, {}};
    double wide = shown.width() * PixelAspect(dotClock, view.shape); // the picture's width at factor 1
    QSize size;
    if (view.scaling == Scaling::Whole) {
        int factor = std::max(1, area.height() / shown.height());
        while (factor > 1 && PictureSize(factor, frame, dotClock, view).width() > area.width())
            --factor;
        size = PictureSize(factor, frame, dotClock, view);
    } else {
        double scale = std::min(area.height() / double(shown.height()), area.width() / wide);
        size = {static_cast<int>(std::lround(wide * scale)),
                static_cast<int>(std::lround(shown.height() * scale))};
    }
    QPoint origin((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    return {shown, QRect(origin, size)};
}

int ScanlineRows(const Placement& placement, Scanlines scanlines) {
    const int lines = placement.source.height(), rows = placement.target.height();
    if (scanlines == Scanlines::Off || lines <= 0 || rows % lines != 0 || rows / lines < 2) return 0;
    return rows / lines;
}

TDXDraw::TDXDraw(QWidget* parent, bool openGl) : QWidget(parent), openGl_(openGl) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(128, 112);
    for (Picture& picture : pictures_)
        picture.pixels.assign(size_t(picture.width) * picture.height, 0);
    if (openGl)
        surface_ = new OpenGlSurface(*this);
    else
        surface_ = new RasterSurface(*this);
    surface_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface_);
}

TDXDraw::~TDXDraw() = default;

void TDXDraw::Present(const VideoFrame& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    // Only this thread touches back_: the one copy from the emulator to the display, as it is
    // (the colours are widened where the picture is scaled, once for each pixel shown).
    back_->width = frame.width;
    back_->height = frame.height;
    back_->dotClock = frame.dotClock;
    back_->pixels.resize(size_t(frame.width) * frame.height); // allocates only for a larger frame
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.pixels + ptrdiff_t(y) * frame.pitch, frame.width,
                    back_->pixels.data() + y * frame.width);
    {
        std::lock_guard<std::mutex> hold(swap_);
        std::swap(back_, ready_);
        fresh_ = true;
    }
    // One queued repaint at a time: a GUI thread that falls behind sees only the newest frame.
    if (!repaintPosted_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                repaintPosted_ = false;
                surface_->update();
            },
            Qt::QueuedConnection);
    }
}

void TDXDraw::SetView(const ViewOptions& view) {
    view_ = view;
    surface_->update();
}

void TDXDraw::TakeReady() {
    bool changed = false;
    {
        std::lock_guard<std::mutex> hold(swap_);
        if (!fresh_) return;
        std::swap(front_, ready_);
        fresh_ = false;
        changed = front_->width != ready_->width || front_->height != ready_->height ||
                  front_->dotClock != ready_->dotClock;
    }
    // Told after the paint, which must not resize anything.
    if (changed && formatChanged) QMetaObject::invokeMethod(this, formatChanged, Qt::QueuedConnection);
}

QImage TDXDraw::Snapshot() {
    TakeReady();
    return Widened(*front_);
}

QImage TDXDraw::Widened(const Picture& picture) {
    if (picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        const uint16_t* line = picture.pixels.data() + ptrdiff_t(y) * picture.width;
        std::transform(line, line + picture.width, reinterpret_cast<uint32_t*>(image.scanLine(y)), Rgb32);
    }
    return image;
}

void TDXDraw::PaintPicture(QPainter& painter, QSize area) {
    TakeReady();
    painter.resetTransform();
    painter.scale(painter.device()->width() / double(std::max(1, area.width())),
                  painter.device()->height() / double(std::max(1, area.height()))); // device pixels
    const Picture& picture = *front_;
    Placement placement = PlacePicture(area, {picture.width, picture.height}, picture.dotClock, view_);
    for (const QRect& margin : QRegion(QRect(QPoint(0, 0), area)).subtracted(placement.target))
        painter.fillRect(margin, Qt::black);
    if (placement.target.isEmpty()) return;
    if (openGl_) { // the graphics processor scales
        painter.drawImage(placement.target, Widened(picture), placement.source); // nearest neighbour
        DarkenScanlines(painter, placement);
        return;
    }
    // Scaled here, straight into the window's image where the painter shows it: the painter's
    // own scaling, and then a copy of the scaled picture, took most of the window's share of the
    // processor.
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    const QTransform toDevice = painter.deviceTransform();
    if (device && device->devType() == QInternal::Image && toDevice.type() <= QTransform::TxTranslate) {
        auto* image = static_cast<QImage*>(device);
        const QRect at = placement.target.translated(qRound(toDevice.dx()), qRound(toDevice.dy()));
        if (image->isDetached() && image->rect().contains(at) &&
            (image->format() == QImage::Format_RGB32 ||
             image->format() == QImage::Format_ARGB32_Premultiplied)) {
            const qsizetype stride = image->bytesPerLine();
            Scale(placement.source, at.size(), image->bits() + at.top() * stride + at.left() * 4, stride);
            return;
        }
    }
    if (scaled_.size() != placement.target.size())
        scaled_ = QImage(placement.target.size(), QImage::Format_RGB32);
    Scale(placement.source, scaled_.size(), scaled_.bits(), scaled_.bytesPerLine());
    painter.drawImage(placement.target.topLeft(), scaled_);
}

// One brush the height of a console line, black at the alpha that darkens its last row as much
// as DarkenRow does, tiled down the picture.
void TDXDraw::DarkenScanlines(QPainter& painter, const Placement& placement) {
    const int rows = ScanlineRows(placement, view_.scanlines);
    if (rows == 0) return;
    QImage line(1, rows, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    line.setPixel(0, rows - 1, qRgba(0, 0, 0, view_.scanlines == Scanlines::Half ? 128 : 64));
    QBrush brush(line);
    brush.setTransform(QTransform::fromTranslate(placement.target.left(), placement.target.top()));
    painter.fillRect(placement.target, brush);
}

// Nearest neighbour, each output pixel from the frame pixel under its centre. Each frame row
// shown is widened once; an output row that shows the same frame row as the one above it is
// copied from it, or darkened from it where it is a scanline's.
void TDXDraw::Scale(QRect source, QSize size, uchar* rows, qsizetype stride) {
    const int width = size.width(), height = size.height();
    const int lineRows = ScanlineRows({source, QRect(QPoint(), size)}, view_.scanlines);
    rowScaler_.Prepare(source.width(), width);
    widenedRow_.resize(size_t(source.width() + TRowScaler::Padding));
    const Picture& picture = *front_;
    int madeFrom = -1;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(rows + y * stride);
        int from = source.y() + int((2 * int64_t(y) + 1) * source.height() / (2 * int64_t(height)));
        if (from == madeFrom) {
            const auto* above = reinterpret_cast<const uint32_t*>(rows + (y - 1) * stride);
            if (lineRows && y % lineRows == lineRows - 1)
                DarkenRow(above, out, width, view_.scanlines);
            else
                std::copy_n(above, width, out);
            continue;
        }
        const uint16_t* in = picture.pixels.data() + ptrdiff_t(from) * picture.width + source.x();
        std::transform(in, in + source.width(), widenedRow_.begin(), Rgb32);
        rowScaler_.Scale(widenedRow_.data(), out);
        madeFrom = from;
    }
}

} // namespace tessel
