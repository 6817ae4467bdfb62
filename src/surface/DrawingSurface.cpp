// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface: back buffer, presented picture and the widget showing them.
#include "surface/DrawingSurface.h"

#include "platform/Application.h"
#include "platform/Exception.h"
#include "surface/FrameStats.h"
#include "surface/SurfaceLog.h"
#include "surface/XcbPresenter.h"

#include "pictures/PictureList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantorel {

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;  // RGB32 keeps its top byte at 0xFF
uint64_t allPresents = 0;

// The device pixel ratio as a whole factor (1, 2, 3, ...), or 0 when it is fractional.
int wholeFactor(qreal ratio)
{
    const int whole = static_cast<int>(std::lround(ratio));
    return whole >= 1 && std::abs(ratio - whole) < 1e-6 ? whole : 0;
}

const char* nameOf(PresentPath present)
{
    switch (present) {
    case PresentPath::BackBuffer: return "the back buffer";
    case PresentPath::ServerAfterPaint: return "the back buffer until the paint is on screen";
    case PresentPath::Server: return "the X server";
    case PresentPath::BackBufferForGood: return "the back buffer for good";
    }
    return "?";
}
}  // namespace

uint64_t DrawingSurface::presentSerial() { return allPresents; }

DrawingSurface::DrawingSurface(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    move(0, 32);
    // paintEvent covers every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    if (xcbPresenterWanted()) {
        // A window of its own that the X server draws into; the labels beside it stay part of
        // the main window (Qt would otherwise make the siblings native windows too).
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_NativeWindow);
    } else {
        choosePresent(PresentPath::BackBufferForGood,
                      qgetenv("VANTOREL_XCB_PRESENT") == "0"
                          ? QStringLiteral("VANTOREL_XCB_PRESENT=0")
                          : QStringLiteral("the platform is %1, not xcb").arg(QGuiApplication::platformName()));
    }
}

DrawingSurface::~DrawingSurface() { presenter_.reset(); }

void DrawingSurface::choosePresent(PresentPath present, const QString& why)
{
    state_.present = present;
    qCInfo(surfaceLog).noquote() << "present:" << nameOf(present) << "-" << why;
}

int DrawingSurface::wholeScale() const { return wholeFactor(screenFactor()); }

void DrawingSurface::startPresenter()
{
    if (state_.present == PresentPath::Server || state_.present == PresentPath::BackBufferForGood || !isStarted() ||
        !pictures || !xcbPresenterWanted())
        return;
    const int factor = wholeScale();
    if (factor <= 0 || !testAttribute(Qt::WA_NativeWindow)) {
        // Asked again at every present: said once for each reason.
        const char* const why = factor <= 0 ? "the factor is not whole:" : "the playfield has no window of its own";
        if (why != notYetWhy_) {
            if (factor <= 0)
                qCInfo(surfaceLog).noquote() << "present: the back buffer -" << why << screenFactor();
            else
                qCInfo(surfaceLog).noquote() << "present: the back buffer -" << why;
        }
        notYetWhy_ = why;
        return;
    }
    QString whyNot;
    presenter_ = XcbPresenter::create(static_cast<uint32_t>(winId()), factor, *pictures, presented_, &whyNot);
    if (!presenter_) {
        choosePresent(PresentPath::BackBufferForGood, QStringLiteral("the X server's present: ") + whyNot);
        return;
    }
    presenter_->onFailed = [this] {
        constexpr const char* why = "an X error about its pictures or window";
        if (presenter_)
            fallBack(why, true);
        else
            choosePresent(PresentPath::BackBufferForGood, QString::fromUtf8(why));
    };
    setAttribute(Qt::WA_PaintOnScreen);
    notYetWhy_ = nullptr;
    choosePresent(PresentPath::Server, QStringLiteral("pictures uploaded at factor %1").arg(factor));
    if (onPresenting) onPresenting(true);
}

void DrawingSurface::fallBack(const char* why, bool forGood, const Scene* shown)
{
    if (!presenter_) return;
    // A presenter that has drawn no scene yet (the title screen stands still from the moment it
    // took over) shows the picture it was made with, which presented_ still holds.
    const bool known = shown || presenter_->hasDrawnScene();
    const Scene scene = shown ? *shown : presenter_->drawnScene();
    presenter_.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    choosePresent(forGood ? PresentPath::BackBufferForGood : PresentPath::BackBuffer, QString::fromUtf8(why));
    if (onPresenting) onPresenting(false);
    if (!isStarted()) return;
    if (known) {
        // The back buffer was left alone while the X server drew: draw it again from the scene.
        surface_.fill(fillValue_ | kOpaque);
        for (const PlacedPicture& placed : scene)
            if (placed.drawable && placed.picture) placed.picture->draw(surface_, placed.left, placed.top);
        std::memcpy(presented_.bits(), surface_.constBits(), static_cast<size_t>(surface_.sizeInBytes()));
    } else {
        std::memcpy(surface_.bits(), presented_.constBits(), static_cast<size_t>(presented_.sizeInBytes()));
    }
    scaled_ = QImage();
    ++presentCount_;
    ++allPresents;
    repaint(rect());
}

QPaintEngine* DrawingSurface::paintEngine() const { return presenter_ ? nullptr : QWidget::paintEngine(); }

bool DrawingSurface::event(QEvent* event)
{
    // Another screen, or another size (a new zoom): the copies in the server may be of the
    // wrong size. The next present makes them anew.
    if (presenter_ && event->type() == QEvent::ScreenChangeInternal)
        fallBack("another screen", false);
    else if (presenter_ && event->type() == QEvent::Resize && presenter_->factor() != wholeScale())
        fallBack("another size", false);
    return QWidget::event(event);
}

void DrawingSurface::start()
{
    if (state_.stage == SurfaceStage::Started || state_.stage == SurfaceStage::Starting) return;
    state_.stage = SurfaceStage::Starting;
    try {
        surface_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
        presented_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
        if (surface_.isNull() || presented_.isNull())
            throw Exception(QCoreApplication::translate("DrawingSurface", "%1 を作成できません")
                                .arg(QCoreApplication::translate("DrawingSurface", "サーフェース")));
        // Both surfaces black.
        surface_.fill(kOpaque);
        presented_.fill(kOpaque);
        scaled_ = QImage();
        // The callbacks find the back buffer; what they present waits for the end of the start.
        const auto callbacks = onStarted;  // a callback may register more
        for (const auto& callback : callbacks)
            if (callback) callback();
    } catch (...) {
        // The buffers stay, so whatever took the back buffer still points at a picture; nothing
        // is presented.
        state_.stage = SurfaceStage::StartFailed;
        throw;
    }
    // What the callbacks drew on the back buffer is the first picture shown: the first paint
    // shows it, without waiting for a frame.
    std::memcpy(presented_.bits(), surface_.constBits(), static_cast<size_t>(surface_.sizeInBytes()));
    scaled_ = QImage();
    state_.stage = SurfaceStage::Started;
    update();
}

bool DrawingSurface::isReady() const { return state_.stage == SurfaceStage::Started && !surface_.isNull(); }

void DrawingSurface::fill(uint32_t value)
{
    if (surface_.isNull()) return;
    fillValue_ = value;
    if (presenter_) return;  // the X server fills
    // QImage's fill writes the raw value with Qt's vectorised fill.
    surface_.fill(value | kOpaque);
}

void DrawingSurface::present()
{
    if (!isReady()) return;
    const QRegion changed = copyChangedStrips(surface_, presented_);
    if (changed.isEmpty()) return;  // an idle title screen then costs next to nothing
    ++presentCount_;
    ++allPresents;
    if (FrameStats* stats = FrameStats::instance()) stats->presented();
    // Painted and sent now, within the frame, rather than at the event loop's next pass: the
    // picture reaches the screen without waiting, and a frame costs one paint. At a whole
    // factor only the changed strips are enlarged and painted; the area-mixed picture of a
    // fractional one blends across strip edges and is made and painted whole.
    const int whole = wholeFactor(screenFactor());
    if (state_.zoom == 1 && whole == 1) {
        repaint(changed);
        return;
    }
    if (whole > 0 && wholeFactor(devicePixelRatioF()) > 0 && scaled_.width() == kWidth * whole) {
        QRegion shown;
        for (const QRect& part : changed) {
            enlargeInto(presented_, scaled_, whole, part);
            shown += QRect(part.topLeft() * state_.zoom, part.size() * state_.zoom);
        }
        repaint(shown);
        return;
    }
    scaled_ = QImage();
    repaint(rect());
}

void DrawingSurface::present(const Scene& scene)
{
    if (!isReady()) return;
    if (!presenter_) startPresenter();
    if (presenter_ && presenter_->factor() != wholeScale()) {
        fallBack("a new scale", false);  // the next present uploads the pictures again for it
        startPresenter();
    }
    if (!presenter_) {
        present();
        return;
    }
    if (presenter_->present(scene, fillValue_)) {
        ++presentCount_;
        ++allPresents;
        if (FrameStats* stats = FrameStats::instance()) stats->presented();
    }
    if (presenter_->failed()) {
        fallBack("a picture it holds no copy of, or an X error", true, &scene);
    }
}

QRegion copyChangedStrips(const QImage& picture, QImage& shown)
{
    constexpr int kStrip = 32;  // a letter column
    const int width = picture.width();
    const int strips = (width + kStrip - 1) / kStrip;
    const auto rowBytes = static_cast<size_t>(width) * 4;
    std::vector<int> top(static_cast<size_t>(strips), -1);
    std::vector<int> bottom(static_cast<size_t>(strips), -1);
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* now = picture.constScanLine(y);
        const uchar* before = shown.constScanLine(y);
        if (std::memcmp(now, before, rowBytes) == 0) continue;  // most rows of a frame
        for (int s = 0; s < strips; ++s) {
            const size_t at = static_cast<size_t>(s) * kStrip * 4;
            const size_t bytes = std::min<size_t>(kStrip * 4, rowBytes - at);
            if (std::memcmp(now + at, before + at, bytes) == 0) continue;
            if (top[static_cast<size_t>(s)] < 0) top[static_cast<size_t>(s)] = y;
            bottom[static_cast<size_t>(s)] = y;
        }
    }
    QRegion changed;
    for (int s = 0; s < strips; ++s) {
        const int first = top[static_cast<size_t>(s)];
        if (first < 0) continue;
        const int last = bottom[static_cast<size_t>(s)];
        const int left = s * kStrip;
        const int stripWidth = std::min(kStrip, width - left);
        for (int y = first; y <= last; ++y)
            std::memcpy(shown.scanLine(y) + left * 4, picture.constScanLine(y) + left * 4,
                        static_cast<size_t>(stripWidth) * 4);
        // One rectangle per strip, not their bounding box: two letters falling far apart send
        // two small pictures, not the field between them.
        changed += QRect(left, first, stripWidth, last - first + 1);
    }
    return changed;
}

void followBackBuffer(DrawingSurface& surface, const std::function<void(QImage*)>& target)
{
    surface.onStarted.push_back([&surface, target] { target(surface.backBuffer()); });
    if (surface.isStarted()) target(surface.backBuffer());
}

void DrawingSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (state_.stage != SurfaceStage::Unstarted) return;
    application().guard([this] { start(); });
}

void DrawingSurface::setZoom(int zoom)
{
    zoom = std::clamp(zoom, 1, kMaxZoom);
    if (zoom == state_.zoom) return;
    state_.zoom = zoom;
    scaled_ = QImage();
    setFixedSize(kWidth * zoom, kHeight * zoom);
    update();
}

qreal DrawingSurface::screenFactor() const { return devicePixelRatioF() * state_.zoom; }

void DrawingSurface::paintEvent(QPaintEvent* event)
{
    if (presenter_) {
        presenter_->repaint();
        return;
    }
    // The X server takes over once the first picture is on screen: its uploads keep out of the
    // way of the start-up.
    if (state_.present == PresentPath::BackBuffer && isStarted() && pictures && xcbPresenterWanted()) {
        state_.present = PresentPath::ServerAfterPaint;
        QTimer::singleShot(0, this, [this] {
            if (state_.present == PresentPath::ServerAfterPaint) state_.present = PresentPath::BackBuffer;
            startPresenter();
        });
    }
    QPainter painter(this);
    if (presented_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Only the parts asked for are drawn: a present asks for the strips that changed.
    const qreal screen = devicePixelRatioF();
    const qreal factor = screen * state_.zoom;
    if (factor == 1.0) {
        for (const QRect& part : event->region()) painter.drawImage(part.topLeft(), presented_, part);
        return;
    }
    const int whole = wholeFactor(factor);
    const bool madeFor = whole > 0 ? scaled_.width() == kWidth * whole : scaled_.devicePixelRatio() == screen;
    if (scaled_.isNull() || !madeFor) scaled_ = scaledForScreen(presented_, factor);
    // The enlarged picture's pixels are device pixels: at the screen's ratio it covers the widget.
    scaled_.setDevicePixelRatio(screen);
    if (const int wholeScreen = wholeFactor(screen); whole > 0 && wholeScreen > 0) {
        for (const QRect& part : event->region())
            painter.drawImage(part.topLeft(), scaled_, QRect(part.topLeft() * wholeScreen, part.size() * wholeScreen));
        return;
    }
    painter.drawImage(QPointF(0, 0), scaled_);
}

void enlargeInto(const QImage& picture, QImage& enlarged, int factor, const QRect& part)
{
    const QRect within = part & picture.rect();
    if (within.isEmpty()) return;
    const auto rowBytes = static_cast<size_t>(within.width()) * static_cast<size_t>(factor) * 4;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(y)) + within.left();
        auto* first = reinterpret_cast<uint32_t*>(enlarged.scanLine(y * factor)) + within.left() * factor;
        uint32_t* out = first;
        for (int x = 0; x < within.width(); ++x)
            for (int i = 0; i < factor; ++i) *out++ = in[x];
        for (int i = 1; i < factor; ++i)
            std::memcpy(reinterpret_cast<uint32_t*>(enlarged.scanLine(y * factor + i)) + within.left() * factor, first,
                        rowBytes);
    }
}

namespace {

// An enlarged pixel's share of the one or two source pixels it covers, in 256ths that add up
// to 256, so a run of one colour keeps that colour exactly.
struct Share {
    int first;        // the first source pixel covered
    uint32_t weight;  // its share; the next source pixel has the rest
};

std::vector<Share> sharesOf(int sourceLength, int length, qreal ratio)
{
    std::vector<Share> shares(static_cast<size_t>(length));
    for (int d = 0; d < length; ++d) {
        const qreal begin = d / ratio;
        const qreal end = std::min<qreal>((d + 1) / ratio, sourceLength);
        const int first = std::min(static_cast<int>(begin), sourceLength - 1);
        const qreal inFirst = std::min<qreal>(end, first + 1) - begin;
        const auto weight = first + 1 >= sourceLength || end <= begin
                                ? 256u
                                : static_cast<uint32_t>(std::lround(256.0 * inFirst / (end - begin)));
        shares[static_cast<size_t>(d)] = {first, weight};
    }
    return shares;
}

// weight / 256 of a and the rest of b, channel by channel (red and blue side by side).
uint32_t mix(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t rest = 256 - weight;
    const uint32_t redBlue = (((a & 0xFF00FFu) * weight + (b & 0xFF00FFu) * rest + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0xFF00u) * weight + (b & 0xFF00u) * rest + 0x8000u) >> 8) & 0xFF00u;
    return kOpaque | redBlue | green;
}

}  // namespace

QImage scaledForScreen(const QImage& picture, qreal ratio)
{
    // A whole factor: each pixel becomes a block of factor x factor device pixels, pixel-exact.
    if (const int whole = wholeFactor(ratio); whole > 0) {
        QImage enlarged(picture.width() * whole, picture.height() * whole, QImage::Format_RGB32);
        enlargeInto(picture.convertToFormat(QImage::Format_RGB32), enlarged, whole, picture.rect());
        return enlarged;
    }
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int width = static_cast<int>(std::ceil(source.width() * ratio - 1e-6));
    const int height = static_cast<int>(std::ceil(source.height() * ratio - 1e-6));
    if (ratio < 1.0)  // smaller than the picture: Qt's smooth scale averages the pixels
        return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // A fractional factor covers the whole device area. Nearest neighbour would give pixels of
    // uneven sizes (at 1.5 every other tile border twice as thick, a moving ball that changes
    // width) and a bilinear scale blurs every edge: here each device pixel takes the colours
    // of the picture pixels it covers by the area it covers of each, so every pixel keeps an
    // even share and only the device pixels on an edge between two pixels blend.
    const std::vector<Share> across = sharesOf(source.width(), width, ratio);
    const std::vector<Share> down = sharesOf(source.height(), height, ratio);
    QImage wide(width, source.height(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        auto* out = reinterpret_cast<uint32_t*>(wide.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Share& share = across[static_cast<size_t>(x)];
            const uint32_t next = in[std::min(share.first + 1, source.width() - 1)];
            out[x] = mix(in[share.first], next, share.weight);
        }
    }
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const Share& share = down[static_cast<size_t>(y)];
        const auto* upper = reinterpret_cast<const uint32_t*>(wide.constScanLine(share.first));
        const auto* lower =
            reinterpret_cast<const uint32_t*>(wide.constScanLine(std::min(share.first + 1, source.height() - 1)));
        auto* out = reinterpret_cast<uint32_t*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) out[x] = mix(upper[x], lower[x], share.weight);
    }
    return result;
}

}  // namespace vantorel
