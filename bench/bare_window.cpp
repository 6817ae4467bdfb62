// SPDX-License-Identifier: GPL-3.0-or-later
// Reference windows for the measurement scripts: the floors that Qt and the X server set.
//
//   bare_window                the smallest Qt Widgets window that paints something, and repaints
//                              on every key release (the floor of the key-to-picture path)
//   bare_window --widget-whole a plain QWidget showing a 288 x 98 picture like the playfield's,
//                              repainted whole 60 times a second (a 32 x 32 square moves 1 pixel
//                              a frame, so every frame is a new picture)
//   bare_window --dirty-rect   a bare QWindow with a QBackingStore that paints and presents only
//                              the 33 x 32 rectangle the square moved in, 60 times a second
//   bare_window --xcb-put      the same rectangle sent by our own xcb_put_image into a QWindow,
//                              past Qt's backing store: what is left is Qt's event loop and X
//
// The window is 288 x 149, Vantorel's size, with the moving picture in its bottom 288 x 98.
// QT_XCB_NO_MITSHM=1 in the environment makes Qt present without X shared memory.
#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <xcb/xcb.h>

namespace {

constexpr int kWidth = 288, kHeight = 149, kFieldHeight = 98, kFieldTop = kHeight - kFieldHeight;
constexpr int kSquare = 32, kSquareTop = 66 - 32 / 2;

class KeyCounter final : public QLabel {
public:
    KeyCounter() : QLabel(QStringLiteral("Qt 0")) {}

protected:
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (!event->isAutoRepeat()) setText(QStringLiteral("Qt %1").arg(++releases_));
    }

private:
    int releases_ = 0;
};

// The square's left edge for frame n: 0 to 256 and back, 1 pixel a frame, as the ball moves.
int squareX(long frame)
{
    const long span = kWidth - kSquare;
    const long phase = frame % (2 * span);
    return static_cast<int>(phase < span ? phase : 2 * span - phase);
}

// Starts a 60 frames a second schedule on absolute deadlines, calling `frame` on each.
void everyFrame(QObject* owner, std::function<void()> frame)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    auto* clock = new QElapsedTimer;
    clock->start();
    auto next = std::make_shared<long>(1);
    QObject::connect(timer, &QTimer::timeout, owner, [=] {
        frame();
        ++*next;
        const qint64 dueMs = (*next * 1000 + 59) / 60;
        timer->start(static_cast<int>(std::max<qint64>(0, dueMs - clock->elapsed())));
    });
    timer->start(17);
}

class WholeWidget final : public QWidget {
public:
    WholeWidget() : field_(kWidth, kFieldHeight, QImage::Format_RGB32)
    {
        setFixedSize(kWidth, kHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        everyFrame(this, [this] {
            field_.fill(Qt::black);
            QPainter(&field_).fillRect(squareX(++frame_), kSquareTop, kSquare, kSquare, Qt::yellow);
            update(0, kFieldTop, kWidth, kFieldHeight);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, kWidth, kFieldTop, Qt::black);
        painter.drawImage(0, kFieldTop, field_);
    }

private:
    QImage field_;
    long frame_ = 0;
};

class DirtyRectWindow final : public QWindow {
public:
    DirtyRectWindow() : store_(this)
    {
        resize(kWidth, kHeight);
        everyFrame(this, [this] { step(); });
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed()) return;
        paint(QRect(0, 0, kWidth, kHeight));
    }
    void resizeEvent(QResizeEvent*) override { store_.resize(size()); }

private:
    void step()
    {
        if (!isExposed()) return;
        const int from = squareX(frame_), to = squareX(++frame_);
        paint(QRect(std::min(from, to), kFieldTop + kSquareTop, kSquare + 1, kSquare));
    }
    void paint(const QRect& rect)
    {
        store_.beginPaint(rect);
        {
            QPainter painter(store_.paintDevice());
            painter.fillRect(rect, Qt::black);
            painter.fillRect(squareX(frame_), kFieldTop + kSquareTop, kSquare, kSquare, Qt::yellow);
        }
        store_.endPaint();
        store_.flush(rect);
    }

    QBackingStore store_;
    long frame_ = 0;
};

class XcbPutWindow final : public QWindow {
public:
    XcbPutWindow()
    {
        resize(kWidth, kHeight);
        everyFrame(this, [this] { step(); });
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed()) put(QRect(0, 0, kWidth, kHeight));
    }

private:
    xcb_connection_t* connection()
    {
        return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    }
    void step()
    {
        if (!isExposed()) return;
        const int from = squareX(frame_), to = squareX(++frame_);
        put(QRect(std::min(from, to), kFieldTop + kSquareTop, kSquare + 1, kSquare));
    }
    // Sends the picture of `rect` (at most the field's width) in strips of the patch's size.
    void put(const QRect& rect)
    {
        xcb_connection_t* c = connection();
        if (!gc_) {
            gc_ = xcb_generate_id(c);
            xcb_create_gc(c, gc_, static_cast<xcb_drawable_t>(winId()), 0, nullptr);
        }
        QImage picture(rect.size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter(&picture).fillRect(
            QRect(squareX(frame_), kFieldTop + kSquareTop, kSquare, kSquare).translated(-rect.topLeft()), Qt::yellow);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(winId()), gc_,
                      static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()),
                      static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()), 0, 24,
                      static_cast<uint32_t>(picture.sizeInBytes()), picture.constBits());
        xcb_flush(c);
    }

    xcb_gcontext_t gc_ = 0;
    long frame_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "--widget-whole") == 0) {
        WholeWidget widget;
        widget.show();
        return application.exec();
    }
    if (std::strcmp(mode, "--xcb-put") == 0) {
        XcbPutWindow window;
        window.show();
        return application.exec();
    }
    if (std::strcmp(mode, "--dirty-rect") == 0) {
        DirtyRectWindow window;
        window.show();
        return application.exec();
    }
    KeyCounter label;
    label.resize(kWidth, kHeight);
    label.show();
    return application.exec();
}
