// The picture widget (the form's DXDraw). Present copies each frame once, on the emulator's
// worker thread, into a back buffer (widened to 32-bit pixels on the way, the format window
// systems paint without converting again) and hands it over without waiting; the widget paints the
// newest finished frame in the shape and size the View menu chose, with nearest-neighbour
// scaling in device pixels. Where OpenGL is available it paints through an OpenGL surface that
// swaps in step with the display's refresh (no tearing); elsewhere through a plain widget.
#pragma once
#include "hosts/qt/RowScaler.h"
#include "hosts/qt/Settings.h"
#include "platform/Platform.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QPainter;

namespace tessel {

struct ViewOptions {
    Scaling scaling = Scaling::Whole;
    Shape shape = Shape::Television;
    bool cropOverscan = false;
    Scanlines scanlines = Scanlines::Off;
};

// What a television shows of a frame: its middle 224 lines, and of each line the time the
// 256-dot mode's picture takes.
constexpr int TelevisionLines = 224;
int TelevisionDots(int32_t dotClock);

// The width of one dot for a line's height of 1: on a television, the dot clock's own aspect (a
// 5.37 MHz dot is 8/7 as wide as high, 7.16 MHz 6/7, 10.74 MHz 4/7); square pixels: 1.
double PixelAspect(int32_t dotClock, Shape shape);

// The part of a frame shown (in frame pixels) and where it goes (in device pixels) in an area of
// `area` device pixels, centred. Whole scaling multiplies the lines by the largest whole factor
// that fits (at least 1); fit fills the area as far as the shape allows.
struct Placement {
    QRect source;
    QRect target;
};
Placement PlacePicture(QSize area, QSize frame, int32_t dotClock, const ViewOptions& view);
// The picture's size in device pixels at a whole factor (the View menu's window sizes).
QSize PictureSize(int factor, QSize frame, int32_t dotClock, const ViewOptions& view);
// The output rows each console line takes where scanlines are drawn: the whole factor of 2 or
// more the placement shows the lines at, 0 elsewhere (and when they are off).
int ScanlineRows(const Placement& placement, Scanlines scanlines);

class TDXDraw final : public QWidget, public Display {
  public:
    // `openGl`: paint through an OpenGL surface (only where the platform has OpenGL).
    TDXDraw(QWidget* parent, bool openGl);
    ~TDXDraw() override;

    void Present(const VideoFrame& frame) override;
    void WaitForVerticalBlank() override {} // the OpenGL surface waits for the refresh itself

    void SetView(const ViewOptions& view);
    const ViewOptions& View() const { return view_; }
    // The size and dot clock of the frame last painted (before any: 256 x 224 at 5.37 MHz).
    QSize FrameSize() const { return {front_->width, front_->height}; }
    int32_t DotClock() const { return front_->dotClock; }
    bool UsesOpenGl() const { return openGl_; }
    // Called (on the GUI thread) when a frame of another size or dot clock is first shown.
    std::function<void()> formatChanged;
    // GUI thread: the newest frame at the console's resolution (null before the first frame).
    QImage Snapshot();

    // GUI thread, from the surface's paint: the newest frame into a device area of `area`.
    void PaintPicture(QPainter& painter, QSize area);

  private:
    struct Picture {
        std::vector<uint16_t> pixels; // RGB565, as the emulator draws them
        int width = 256, height = TelevisionLines;
        int32_t dotClock = 5369318;
    };
    void TakeReady(); // GUI thread: the newest finished frame becomes the front one
    static QImage Widened(const Picture& picture); // at 32 bits a pixel
    // The front frame's `source` part scaled to `size` into rows of 32-bit pixels, `stride` bytes
    // apart.
    void Scale(QRect source, QSize size, uchar* rows, qsizetype stride);
    // The OpenGL surface's scanlines: the darkened rows laid over the picture the graphics
    // processor scaled.
    void DarkenScanlines(QPainter& painter, const Placement& placement);

    std::array<Picture, 3> pictures_;
    Picture* back_ = &pictures_[0];  // filled by Present
    Picture* ready_ = &pictures_[1]; // finished, not yet painted
    Picture* front_ = &pictures_[2]; // painted
    bool fresh_ = false;             // ready_ holds a frame newer than front_
    std::mutex swap_;                // guards ready_, front_ and fresh_
    std::atomic<bool> repaintPosted_{false};
    ViewOptions view_;
    bool openGl_;
    QImage scaled_; // the plain widget's picture at its painted size, when needed
    TRowScaler rowScaler_;
    std::vector<uint32_t> widenedRow_; // a frame row shown, at 32 bits a pixel
    QWidget* surface_;
};

// Whether this platform can give the picture an OpenGL surface.
bool OpenGlAvailable();

} // namespace tessel
