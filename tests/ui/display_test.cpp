// The picture: which part of a frame is shown where for each view, and how the widget paints it
// (nearest neighbour, in device pixels; the test also runs at a fractional scale factor).
#include "hosts/qt/DisplayWidget.h"
#include "hosts/qt/RowScaler.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QOpenGLContext>
#include <QPair>
#include <QScreen>
#include <QTest>
#include <vector>

using namespace tessel;

namespace {
constexpr uint16_t Red = 0xF800, Blue = 0x001F;
const QRgb RedRgb = qRgb(255, 0, 0), BlueRgb = qRgb(0, 0, 255), BlackRgb = qRgb(0, 0, 0);

// A frame of red and blue squares of one pixel each, red at (0,0), in a wider buffer.
std::vector<uint16_t> Checkerboard(QSize size, int pitch) {
    std::vector<uint16_t> pixels(size_t(pitch) * size.height(), 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            pixels[y * pitch + x] = (x + y) % 2 ? Blue : Red;
    return pixels;
}
} // namespace

class DisplayTest : public QObject {
    Q_OBJECT

  private slots:
    void picturesArePlacedForEachView_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("dotClock");
        QTest::addColumn<int>("scaling");
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QRect>("target");
        const int whole = int(Scaling::Whole), fit = int(Scaling::Fit);
        const int tv = int(Shape::Television), square = int(Shape::Square);
        // The three dot clocks fill the same television picture.
        QTest::newRow("256 dots, television, x3")
            << QSize(900, 700) << QSize(256, 224) << DotClock5Mhz << whole << tv << false
            << QRect(0, 0, 256, 224) << QRect(11, 14, 878, 672);
        QTest::newRow("512 dots, television, x3")
            << QSize(900, 700) << QSize(512, 224) << DotClock10Mhz << whole << tv << false
            << QRect(0, 0, 512, 224) << QRect(11, 14, 878, 672);
        QTest::newRow("336 dots, television, x3")
            << QSize(900, 700) << QSize(336, 224) << DotClock7Mhz << whole << tv << false
            << QRect(0, 0, 336, 224) << QRect(18, 14, 864, 672);
        QTest::newRow("square pixels, x3")
            << QSize(900, 700) << QSize(256, 224) << DotClock5Mhz << whole << square << false
            << QRect(0, 0, 256, 224) << QRect(66, 14, 768, 672);
        QTest::newRow("fit, television, as high as the area")
            << QSize(1000, 700) << QSize(256, 224) << DotClock5Mhz << fit << tv << false
            << QRect(0, 0, 256, 224) << QRect(43, 0, 914, 700);
        QTest::newRow("fit, square, as wide as the area")
            << QSize(500, 1000) << QSize(256, 224) << DotClock5Mhz << fit << square << false
            << QRect(0, 0, 256, 224) << QRect(0, 281, 500, 438);
        QTest::newRow("overscan cropped, 7.16 MHz")
            << QSize(1000, 800) << QSize(352, 242) << DotClock7Mhz << whole << tv << true
            << QRect(5, 9, 341, 224) << QRect(61, 64, 877, 672);
        QTest::newRow("overscan cropped, 512 dots keep their width")
            << QSize(1200, 1000) << QSize(512, 242) << DotClock10Mhz << whole << tv << true
            << QRect(0, 9, 512, 224) << QRect(15, 52, 1170, 896);
        QTest::newRow("exactly twice the television picture")
            << QSize(585, 448) << QSize(256, 224) << DotClock5Mhz << whole << tv << false
            << QRect(0, 0, 256, 224) << QRect(0, 0, 585, 448);
        QTest::newRow("one pixel short of twice")
            << QSize(584, 448) << QSize(256, 224) << DotClock5Mhz << whole << tv << false
            << QRect(0, 0, 256, 224) << QRect(145, 112, 293, 224);
        QTest::newRow("an area smaller than the picture: x1")
            << QSize(100, 100) << QSize(256, 224) << DotClock5Mhz << whole << tv << false
            << QRect(0, 0, 256, 224) << QRect(-96, -62, 293, 224);
    }
    void picturesArePlacedForEachView() {
        QFETCH(QSize, area);
        QFETCH(QSize, frame);
        QFETCH(int, dotClock);
        QFETCH(int, scaling);
        QFETCH(int, shape);
        QFETCH(bool, crop);
        ViewOptions view{static_cast<Scaling>(scaling), static_cast<Shape>(shape), crop};
        Placement placement = PlacePicture(area, frame, dotClock, view);
        QTEST(placement.source, "source");
        QTEST(placement.target, "target");
    }

    void windowSizesAreWholeFactorsOfThePicture() {
        ViewOptions view;
        QCOMPARE(PictureSize(3, {256, 224}, DotClock5Mhz, view), QSize(878, 672));
        QCOMPARE(PictureSize(1, {256, 224}, DotClock5Mhz, view), QSize(293, 224));
        view.shape = Shape::Square;
        QCOMPARE(PictureSize(6, {336, 240}, DotClock7Mhz, view), QSize(2016, 1440));
        view.cropOverscan = true;
        QCOMPARE(PictureSize(2, {336, 240}, DotClock7Mhz, view), QSize(672, 448));
    }

    // Every device pixel of the picture shows the frame pixel nearest to it, with no blending,
    // whatever the screen's scale factor.
    void framesArePaintedWholeAndCrisp_data() {
        QTest::addColumn<bool>("openGl");
        QTest::newRow("plain widget") << false;
        QTest::newRow("OpenGL surface") << true;
    }
    void framesArePaintedWholeAndCrisp() {
        QFETCH(bool, openGl);
        if (openGl && !QOpenGLContext().create())
            QSKIP("this platform has no OpenGL (the test runs under Xvfb too)");
        TDXDraw display(nullptr, openGl);
        QCOMPARE(display.UsesOpenGl(), openGl);
        display.SetView({Scaling::Whole, Shape::Square, false});
        display.resize(800, 600);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        const QSize frame(64, 48);
        std::vector<uint16_t> pixels = Checkerboard(frame, 80);
        display.Present({pixels.data(), frame.width(), frame.height(), 80, DotClock5Mhz});
        QCoreApplication::processEvents(); // the queued repaint request
        // What the widget paints when asked, and (on the plain widget, painted straight into the
        // window's image) what the window shows, where a grab of it is at the window's pixels.
        QList<QImage> pictures = {display.grab().toImage()};
        QCOMPARE(display.FrameSize(), frame);
        qreal ratio = display.devicePixelRatioF();
        if (!openGl && ratio == 1) {
            QTest::qWait(50); // the window's own paint
            pictures.append(display.screen()->grabWindow(display.winId()).toImage());
        }
        for (const QImage& shown : pictures) {
            QCOMPARE(shown.size(), (QSizeF(800, 600) * ratio).toSize());
            Placement placement = PlacePicture(shown.size(), frame, DotClock5Mhz, display.View());
            QRect target = placement.target;
            int factor = target.height() / frame.height();
            QVERIFY(factor >= 12);
            QCOMPARE(target.width(), frame.width() * factor);
            for (int y = 0; y < shown.height(); y += 3)
                for (int x = 0; x < shown.width(); ++x) {
                    QRgb expected = BlackRgb;
                    if (target.contains(x, y)) {
                        int fx = (x - target.left()) / factor, fy = (y - target.top()) / factor;
                        expected = (fx + fy) % 2 ? BlueRgb : RedRgb;
                    }
                    if (shown.pixel(x, y) != expected)
                        QFAIL(qPrintable(
                            QString("pixel %1,%2 is %3").arg(x).arg(y).arg(shown.pixel(x, y), 8, 16)));
                }
        }
    }

    // At a whole factor of 2 or more, the last output row of each frame line is darker by the
    // level chosen, on either surface; at a fractional factor, or off, every row is as bright.
    void scanlinesDarkenTheLastRowOfEachLine_data() {
        QTest::addColumn<bool>("openGl");
        QTest::addColumn<int>("scanlines");
        QTest::addColumn<int>("scaling");
        QTest::addColumn<int>("factor"); // 0: no darkened rows
        QTest::addColumn<int>("darkRed");
        const int off = int(Scanlines::Off), quarter = int(Scanlines::Quarter), half = int(Scanlines::Half);
        const int whole = int(Scaling::Whole), fit = int(Scaling::Fit);
        for (bool openGl : {false, true}) {
            const char* surface = openGl ? "OpenGL" : "plain";
            QTest::addRow("%s, 50%%, x3", surface) << openGl << half << whole << 3 << 128;
            QTest::addRow("%s, 25%%, x3", surface) << openGl << quarter << whole << 3 << 192;
            QTest::addRow("%s, off, x3", surface) << openGl << off << whole << 0 << 255;
            QTest::addRow("%s, 50%%, fit at 3.125", surface) << openGl << half << fit << 0 << 255;
        }
    }
    void scanlinesDarkenTheLastRowOfEachLine() {
        QFETCH(bool, openGl);
        QFETCH(int, scanlines);
        QFETCH(int, scaling);
        QFETCH(int, factor);
        QFETCH(int, darkRed);
        if (openGl && !QOpenGLContext().create())
            QSKIP("this platform has no OpenGL (the test runs under Xvfb too)");
        TDXDraw display(nullptr, openGl);
        display.SetView(
            {static_cast<Scaling>(scaling), Shape::Square, false, static_cast<Scanlines>(scanlines)});
        const QSize frame(64, 48);
        display.resize(QSize(200, 150) / display.devicePixelRatioF());
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        std::vector<uint16_t> red(size_t(frame.width() * frame.height()), Red);
        display.Present({red.data(), frame.width(), frame.height(), frame.width(), DotClock5Mhz});
        QCoreApplication::processEvents();
        QImage shown = display.grab().toImage();
        Placement placement = PlacePicture(shown.size(), frame, DotClock5Mhz, display.View());
        QCOMPARE(ScanlineRows(placement, display.View().scanlines), factor);
        const QRect target = placement.target;
        const int tolerance = openGl ? 2 : 0; // the graphics processor blends in its own rounding
        for (int y = target.top(); y <= target.bottom(); ++y) {
            const bool dark = factor && (y - target.top()) % factor == factor - 1;
            for (int x = target.left(); x <= target.right(); x += 7) {
                const QRgb pixel = shown.pixel(x, y);
                if (qAbs(qRed(pixel) - (dark ? darkRed : 255)) > tolerance || qGreen(pixel) || qBlue(pixel))
                    QFAIL(qPrintable(QString("pixel %1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
            }
        }
    }

    // Each output pixel of a row shows the source pixel under its centre, whether the row is
    // made wider by a whole or a fractional factor, or narrower; the padding is never shown.
    void rowsShowThePixelUnderEachCentre() {
        const QList<QPair<int, int>> widths = {{256, 256}, {256, 512}, {256, 585}, {341, 878}, {512, 878},
                                               {64, 771},  {256, 130}, {512, 255}, {7, 9},     {3, 1}};
        for (const auto& [sourceWidth, width] : widths) {
            std::vector<uint32_t> in(size_t(sourceWidth + TRowScaler::Padding), 0xDEADBEEF);
            for (int i = 0; i < sourceWidth; ++i)
                in[size_t(i)] = 0xFF000000u | uint32_t(i) * 2654435761u >> 8;
            std::vector<uint32_t> out(static_cast<size_t>(width));
            TRowScaler scaler;
            scaler.Prepare(sourceWidth, width);
            scaler.Scale(in.data(), out.data());
            for (int x = 0; x < width; ++x) {
                const double centre = (x + 0.5) * sourceWidth / width;
                if (out[size_t(x)] != in[size_t(centre)])
                    QFAIL(qPrintable(QString("%1 to %2: pixel %3").arg(sourceWidth).arg(width).arg(x)));
            }
        }
    }

    void theNewestFrameIsPainted() {
        TDXDraw display(nullptr, false);
        display.resize(300, 300);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        std::vector<uint16_t> red(16 * 16, Red), blue(32 * 8, Blue);
        display.Present({red.data(), 16, 16, 16, DotClock5Mhz});
        display.Present({blue.data(), 32, 8, 32, DotClock7Mhz}); // before the first could be painted
        display.Present({nullptr, 0, 0, 0, DotClock7Mhz});       // a skipped frame changes nothing
        QCoreApplication::processEvents();
        QImage shown = display.grab().toImage();
        QCOMPARE(display.FrameSize(), QSize(32, 8));
        QCOMPARE(display.DotClock(), DotClock7Mhz);
        QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), BlueRgb);
    }
};

QTEST_MAIN(DisplayTest)
#include "display_test.moc"
