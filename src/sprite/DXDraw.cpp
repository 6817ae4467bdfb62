// The drawing surface: back buffer, presented picture, colour tables and the widget showing them.
#include "sprite/DXDraw.h"

#include "platform/Application.h"
#include "platform/Exception.h"
#include "sprite/FrameStats.h"

#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel {

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;  // RGB32 keeps its top byte at 0xFF
uint64_t allPresents = 0;
}

uint64_t TDXDraw::presentSerial() { return allPresents; }

TDXDraw::TDXDraw(QWidget* parent) : QWidget(parent)
{
    setFixedSize(SurfaceWidth, SurfaceHeight);
    move(0, 32);
    // paintEvent covers every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

TDXDraw::~TDXDraw() { dropSurfaces(); }

void TDXDraw::Initialize()
{
    if (started_)
        return;
    busy_ = true;
    try {
        surface_ = QImage(SurfaceWidth, SurfaceHeight, QImage::Format_RGB32);
        presented_ = QImage(SurfaceWidth, SurfaceHeight, QImage::Format_RGB32);
        if (surface_.isNull() || presented_.isNull())
            throw Exception(QStringLiteral("%1 を作成できません").arg(QStringLiteral("サーフェース")));
        started_ = true;
        // Restore: both surfaces black, the default table, the copies remade, the current table.
        surface_.fill(kOpaque);
        presented_.fill(kOpaque);
        scaled_ = QImage();
        applyTable(DefaultColorTable);
        const auto callbacks = OnInitialize;  // a callback may register more
        for (const auto& callback : callbacks)
            if (callback)
                callback();
        applyTable(ColorTable);
    } catch (...) {
        // Whatever had taken the back buffer lets go of it again; the surface stays stopped.
        const auto callbacks = OnFinalize;
        for (const auto& callback : callbacks) {
            try {
                if (callback)
                    callback();
            } catch (...) {
            }
        }
        dropSurfaces();
        busy_ = false;
        throw;
    }
    busy_ = false;
    update();
}

void TDXDraw::Finalize()
{
    if (!started_)
        return;
    busy_ = true;
    struct Drop {
        TDXDraw* self;
        ~Drop()
        {
            self->dropSurfaces();
            self->busy_ = false;
            self->update();
        }
    } drop{this};
    const auto callbacks = OnFinalize;
    for (const auto& callback : callbacks)
        if (callback)
            callback();
}

void TDXDraw::dropSurfaces()
{
    started_ = false;
    surface_ = QImage();
    presented_ = QImage();
    scaled_ = QImage();
}

bool TDXDraw::IsReady() const { return started_ && !busy_ && !surface_.isNull(); }

void TDXDraw::FillColor(uint32_t value)
{
    if (surface_.isNull())
        return;
    // QImage's fill writes the raw value with Qt's vectorised fill.
    surface_.fill(value | kOpaque);
}

void TDXDraw::Present()
{
    if (!IsReady())
        return;
    // An unchanged picture is not shown again: an idle title screen then costs next to nothing.
    const auto bytes = static_cast<size_t>(surface_.sizeInBytes());
    if (std::memcmp(surface_.constBits(), presented_.constBits(), bytes) == 0)
        return;
    std::memcpy(presented_.bits(), surface_.constBits(), bytes);
    scaled_ = QImage();
    ++presentCount_;
    ++allPresents;
    if (FrameStats* stats = FrameStats::instance())
        stats->presented();
    update();
}

void TDXDraw::ApplyPalette()
{
    if (started_)
        applyTable(ColorTable);
}

void TDXDraw::applyTable(const TColorTable& table)
{
    // A 32-bit surface has no palette to set; the table is kept for what asks after it.
    palette_ = table;
}

void TDXDraw::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    Application.guard([this] { Initialize(); });
}

void TDXDraw::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (presented_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1.0) {
        painter.drawImage(0, 0, presented_);
        return;
    }
    // Pixel-exact on a high-density screen: enlarge by a whole factor, nearest neighbour,
    // and put the result on whole device pixels, centred; never a smoothing scale.
    const int factor = std::max(1, static_cast<int>(std::floor(ratio + 1e-6)));
    if (scaled_.isNull() || scaled_.width() != presented_.width() * factor) {
        scaled_ = presented_.scaled(presented_.width() * factor, presented_.height() * factor,
                                    Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    scaled_.setDevicePixelRatio(ratio);
    const int deviceWidth = static_cast<int>(std::lround(width() * ratio));
    const int deviceHeight = static_cast<int>(std::lround(height() * ratio));
    const int offsetX = std::max(0, (deviceWidth - scaled_.width()) / 2);
    const int offsetY = std::max(0, (deviceHeight - scaled_.height()) / 2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (offsetX > 0 || offsetY > 0)
        painter.fillRect(rect(), Qt::black);
    painter.drawImage(QPointF(offsetX / ratio, offsetY / ratio), scaled_);
}

} // namespace vantorel
