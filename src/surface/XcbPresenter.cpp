// SPDX-License-Identifier: GPL-3.0-or-later
// The playfield drawn by the X server from pre-scaled pixmaps: uploads, scene differences, errors.
#include "surface/XcbPresenter.h"

#include "pictures/PictureList.h"
#include "surface/DrawingSurface.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vantorel {

namespace {

// Draws the playfield with fill and copy requests from enlarged pictures held by the X server, so
// pixel data is sent only while the presenter is created. create() checks the pixel layout,
// uploads the pictures and their masks and waits for the verdicts. present() then compares each
// scene with the last one and passes the differing areas to drawRect(), while repaint() draws the
// last scene again in full. An X error on a recorded id, or a scene picture without a copy, sets
// failed_, after which neither draws. Scene coordinates stay unscaled until a request is built,
// where they are multiplied by factor_.
constexpr uint32_t kOpaque = 0xFF000000u;

// The connection belongs to Qt and is only borrowed: requests are queued on it beside Qt's own,
// and nothing here closes it.
xcb_connection_t* qtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Each pixel of `picture` as a factor x factor block, enlarged as the CPU present enlarges the
// playfield; null when there is no memory for it.
QImage enlarged(const QImage& picture, int factor)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    if (factor == 1) return source;
    QImage out(source.width() * factor, source.height() * factor, QImage::Format_RGB32);
    if (!out.isNull()) enlargeInto(source, out, factor, source.rect());
    return out;
}

constexpr int kWidth = DrawingSurface::kWidth;
constexpr int kHeight = DrawingSurface::kHeight;

// Right and bottom are exclusive, unlike QRect's right() and bottom().
struct Rect {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// Rectangles that do not meet give an inverted result, which empty() reports: spans 0 to 10 and 12
// to 20 give left 12 and right 10.
Rect intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

bool xcbPresenterWanted()
{
    if (qgetenv("VANTOREL_XCB_PRESENT") == "0") return false;
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Sees the X errors as Qt's event loop takes them from the connection; those about the
// presenter's resources make it fail (and are not reported again by Qt).
class XcbPresenter::ErrorFilter : public QAbstractNativeEventFilter {
public:
    explicit ErrorFilter(XcbPresenter& presenter) : presenter_(presenter) { qApp->installNativeEventFilter(this); }
    ~ErrorFilter() override
    {
        // The application object may already be gone when the presenter is destroyed late in
        // shutdown.
        if (qApp) qApp->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // In the X protocol a response type of 0 marks an error; everything else is left to Qt.
        if (event->response_type != 0) return false;
        const auto* error = static_cast<const xcb_generic_error_t*>(message);
        const auto& ids = presenter_.resources_;
        if (std::find(ids.begin(), ids.end(), error->resource_id) == ids.end()) return false;
        presenter_.noteError(error->resource_id);
        return true;
    }

private:
    XcbPresenter& presenter_;
};

// Every id the presenter uses on the server has to come from here, or the error filter would not
// recognise errors about it and failed_ would stay unset.
uint32_t XcbPresenter::newId()
{
    const uint32_t id = xcb_generate_id(connection_);
    resources_.push_back(id);
    return id;
}

void XcbPresenter::noteError(uint32_t)
{
    // One failure can bring a string of errors; only the first schedules the callback.
    if (failed_) return;
    failed_ = true;
    // Not from inside the filter: what the callback does may delete this presenter and its filter.
    QTimer::singleShot(0, qApp, [callback = onFailed] {
        // The lambda holds its own copy of onFailed, so it can still run when the presenter has
        // been deleted meanwhile. The copy is empty if no callback was set at the time of the
        // error.
        if (callback) callback();
    });
}

std::unique_ptr<XcbPresenter> XcbPresenter::create(uint32_t window, int factor, const PictureList& pictures,
                                                   const QImage& shown, QString* whyNot)
{
    auto refuse = [whyNot](const char* why) -> std::unique_ptr<XcbPresenter> {
        if (whyNot) *whyNot = QString::fromLatin1(why);
        return nullptr;
    };
    xcb_connection_t* connection = qtConnection();
    if (!connection || xcb_connection_has_error(connection)) return refuse("not an xcb platform");
    if (factor < 1 || window == 0) return refuse("no whole factor or no window");

    // The window's depth and the server's pixel layout: 32-bit pixels, least significant first.
    xcb_generic_error_t* error = nullptr;
    // The reply and the error are allocated by xcb and have to be released with free() on each
    // path.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    if (!geometry) {
        std::free(error);
        return refuse("window geometry unknown");
    }
    const int depth = geometry->depth;
    std::free(geometry);
    if (depth != 24 && depth != 32) return refuse("window depth is neither 24 nor 32");
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        setup->bitmap_format_bit_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return refuse("pixel order is not least significant first");
    bool format = false;
    // A scanline pad of at most 32 bits means rows of 32-bit pixels need no filler, so upload()
    // can take width times 4 as the row length.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) format = it.data->bits_per_pixel == 32 && it.data->scanline_pad <= 32;
    if (!format) return refuse("pixels are not 32 bits");

    std::unique_ptr<XcbPresenter> self(new XcbPresenter);
    self->connection_ = connection;
    self->window_ = window;
    self->factor_ = factor;
    self->depth_ = depth;
    self->filter_ = std::make_unique<ErrorFilter>(*self);
    // The window is recorded so that errors naming it count as failures too. The destructor frees
    // by named members and not from this list, so the window itself is left alone.
    self->resources_.push_back(window);

    // Errors of checked requests are kept for their cookies instead of reaching the event loop,
    // which lets create() collect them at the end.
    std::vector<xcb_void_cookie_t> checks;
    // Without this setting the copies into the window would send back exposure events.
    const uint32_t noExposures[] = {0};
    self->start_ = self->newId();
    checks.push_back(xcb_create_pixmap_checked(connection, static_cast<uint8_t>(depth), self->start_, window,
                                               static_cast<uint16_t>(kWidth * factor),
                                               static_cast<uint16_t>(kHeight * factor)));
    // A graphics context serves only drawables of the depth it was made for, hence start_, which
    // has the window's depth.
    self->plainGc_ = self->newId();
    checks.push_back(
        xcb_create_gc_checked(connection, self->plainGc_, self->start_, XCB_GC_GRAPHICS_EXPOSURES, noExposures));
    self->maskedGc_ = self->newId();
    checks.push_back(
        xcb_create_gc_checked(connection, self->maskedGc_, self->start_, XCB_GC_GRAPHICS_EXPOSURES, noExposures));

    // The pictures, each enlarged, with a mask where its key shows the playfield through.
    for (int i = 0; i < pictures.count(); ++i) {
        const Picture& picture = pictures.at(i);
        const QImage& copy = picture.drawableCopy();
        // A picture skipped here gets no entry in copies_, so the first scene that draws it makes
        // present() fail.
        if (copy.isNull() || copy.width() != picture.width() || copy.height() != picture.height()) continue;
        Copy made;
        made.width = copy.width();
        made.height = copy.height();
        const QImage big = enlarged(copy, factor);
        if (big.isNull()) return refuse("out of memory");
        made.pixmap = self->newId();
        checks.push_back(xcb_create_pixmap_checked(connection, static_cast<uint8_t>(depth), made.pixmap, window,
                                                   static_cast<uint16_t>(big.width()),
                                                   static_cast<uint16_t>(big.height())));
        self->upload(big, made.pixmap, self->plainGc_, depth, checks);
        // The mask depends on the pixels and not only on the flag: a picture marked transparent
        // that never contains its key is treated as opaque, which saves the fill beneath it. The
        // small copy is scanned, since enlarging adds no new colours.
        bool keyShows = false;
        if (picture.transparent) {
            for (int y = 0; y < copy.height() && !keyShows; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(copy.constScanLine(y));
                keyShows = std::find(row, row + copy.width(), picture.drawableKey()) != row + copy.width();
            }
        }
        if (keyShows) {
            made.mask = self->newId();
            checks.push_back(xcb_create_pixmap_checked(connection, 1, made.mask, window,
                                                       static_cast<uint16_t>(big.width()),
                                                       static_cast<uint16_t>(big.height())));
            // Made once, on the first mask, because it needs a drawable of depth 1; the later
            // masks share it.
            if (self->maskGc_ == 0) {
                self->maskGc_ = self->newId();
                checks.push_back(xcb_create_gc_checked(connection, self->maskGc_, made.mask, XCB_GC_GRAPHICS_EXPOSURES,
                                                       noExposures));
            }
            self->uploadMask(big, picture.drawableKey(), made.mask, checks);
        }
        // The key is the picture's address, so pictures have to stay where they are for as long as
        // scenes refer to them.
        self->copies_[&picture] = made;
    }
    // What the window shows to begin with: the picture on show.
    if (!shown.isNull() && shown.width() == kWidth && shown.height() == kHeight) {
        self->upload(enlarged(shown, factor), self->start_, self->plainGc_, depth, checks);
    }
    // One round trip for all of it: every request is checked.
    bool refused = false;
    // The loop goes on after a refusal so that every cookie is settled and every error freed.
    for (const auto& cookie : checks) {
        if (xcb_generic_error_t* failed = xcb_request_check(connection, cookie)) {
            refused = true;
            std::free(failed);
        }
    }
    if (refused || self->failed_) {
        if (whyNot) *whyNot = QStringLiteral("the X server refused an upload");
        return nullptr;
    }
    return self;
}

void XcbPresenter::upload(const QImage& picture, uint32_t drawable, uint32_t gc, int depth,
                          std::vector<xcb_void_cookie_t>& checks)
{
    // In bands of rows that keep each request well inside the server's limit.
    const uint32_t rowBytes = static_cast<uint32_t>(picture.width()) * 4;
    // An image 1000 pixels wide has rows of 4000 bytes and goes in bands of 15 rows; at a height
    // of 40 the bands are 15, 15 and 10. A row longer than 60000 bytes still gets a band of its
    // own.
    const int rowsPerBand = std::max(1, static_cast<int>(60000 / std::max<uint32_t>(rowBytes, 1)));
    std::vector<uint32_t> pixels(static_cast<size_t>(picture.width()) * static_cast<size_t>(rowsPerBand));
    for (int top = 0; top < picture.height(); top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, picture.height() - top);
        for (int y = 0; y < rows; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(top + y));
            uint32_t* out = pixels.data() + static_cast<size_t>(y) * picture.width();
            // At depth 32 the top byte is alpha and is forced to opaque; at depth 24 it is unused
            // and cleared.
            for (int x = 0; x < picture.width(); ++x) out[x] = depth == 32 ? in[x] | kOpaque : in[x] & 0xFFFFFFu;
        }
        // The buffer can be refilled for the next band, as xcb has copied or sent the data by the
        // time the call returns.
        checks.push_back(xcb_put_image_checked(
            connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(picture.width()),
            static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top), 0, static_cast<uint8_t>(depth),
            rowBytes * static_cast<uint32_t>(rows), reinterpret_cast<const uint8_t*>(pixels.data())));
    }
}

// Builds a one-bit image with 1 where the picture is drawn and 0 where it has the key colour. The
// comparison covers all 32 bits, so the key must carry the same top byte as the pixels.
void XcbPresenter::uploadMask(const QImage& picture, uint32_t key, uint32_t mask,
                              std::vector<xcb_void_cookie_t>& checks)
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int padBits = std::max<int>(setup->bitmap_format_scanline_pad, 8);
    // Rows are rounded up to the server's padding: 100 pixels with a pad of 32 bits need 4 units,
    // or 16 bytes.
    const int rowBytes = (picture.width() + padBits - 1) / padBits * (padBits / 8);
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(picture.height()), 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        uint8_t* out = bits.data() + static_cast<size_t>(y) * rowBytes;
        // Pixel 10 is bit 2 of byte 1.
        for (int x = 0; x < picture.width(); ++x)
            if (in[x] != key) out[x / 8] |= static_cast<uint8_t>(1u << (x % 8));  // least significant bit first
    }
    checks.push_back(xcb_put_image_checked(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, mask, maskGc_, static_cast<uint16_t>(picture.width()),
        static_cast<uint16_t>(picture.height()), 0, 0, 0, 1, static_cast<uint32_t>(bits.size()), bits.data()));
}

XcbPresenter::~XcbPresenter()
{
    // The filter goes first, since it holds a reference to this object and reads resources_.
    filter_.reset();
    // After Qt has closed its connection there is nothing left to free.
    if (!qApp || !connection_ || xcb_connection_has_error(connection_)) return;
    // An id of 0 means the resource was never made, as when create() gives up part of the way
    // through.
    for (const auto& [picture, copy] : copies_) {
        if (copy.pixmap) xcb_free_pixmap(connection_, copy.pixmap);
        if (copy.mask) xcb_free_pixmap(connection_, copy.mask);
    }
    if (maskGc_) xcb_free_gc(connection_, maskGc_);
    if (maskedGc_) xcb_free_gc(connection_, maskedGc_);
    if (plainGc_) xcb_free_gc(connection_, plainGc_);
    if (start_) xcb_free_pixmap(connection_, start_);
    // The requests above are only queued, so they are pushed out here.
    xcb_flush(connection_);
}

// Returns 0, which is no valid X id, for a picture without a copy.
uint32_t XcbPresenter::pixmapOf(const void* picture) const
{
    const auto it = copies_.find(picture);
    return it == copies_.end() ? 0 : it->second.pixmap;
}

// True means something was drawn. False covers both a failure and a scene that changes nothing in
// view, so the result alone does not tell them apart.
bool XcbPresenter::present(const Scene& scene, uint32_t fill)
{
    if (failed_) return false;
    // Where the picture may differ: the whole playfield the first time or on a new fill; else
    // the rectangles of every entry that is not the same in both scenes. A pixel outside them is
    // covered by the same pictures in the same order as before, so it stays as it is.
    QRegion changed;
    const QRect view(0, 0, kWidth, kHeight);
    // Entries that are not drawn, or have no copy, give an empty rectangle and add nothing to the
    // changed region.
    auto rectOf = [this](const PlacedPicture& placed) -> QRect {
        const auto it = copies_.find(placed.picture);
        if (!placed.drawable || it == copies_.end()) return {};
        return QRect(placed.left, placed.top, it->second.width, it->second.height);
    };
    if (!drawnKnown_ || !fillKnown_ || fill != fillSet_) {
        changed = view;
    } else {
        // Entries are compared by position. Putting X before A and B pairs X with A and A with B
        // and leaves B over, so all are redrawn: more work than needed, but the right picture.
        const size_t common = std::min(scene.size(), drawn_.size());
        for (size_t i = 0; i < common; ++i) {
            if (scene[i] == drawn_[i]) continue;
            // The new place needs the picture and the old one needs what lay beneath it. A picture
            // 32 wide moving from left 10 to 14 marks columns 10 to 45.
            changed += rectOf(scene[i]) & view;
            changed += rectOf(drawn_[i]) & view;
        }
        for (size_t i = common; i < scene.size(); ++i) changed += rectOf(scene[i]) & view;
        for (size_t i = common; i < drawn_.size(); ++i) changed += rectOf(drawn_[i]) & view;
    }
    // A picture the server holds no copy of cannot be shown this way.
    for (const PlacedPicture& placed : scene) {
        // Checked before any request is made, so a refused scene leaves the window and drawn_ as
        // they were.
        if (placed.drawable && copies_.find(placed.picture) == copies_.end()) {
            failed_ = true;
            return false;
        }
    }
    // Stored even when nothing in view changed, because the next comparison has to start from the
    // latest scene.
    drawn_ = scene;
    drawnKnown_ = true;
    if (changed.isEmpty()) return false;
    // A new fill marks the whole view as changed, so the early return above cannot skip this
    // update. fillSet_ mirrors the colour held by plainGc_ on the server.
    if (!fillKnown_ || fill != fillSet_) {
        const uint32_t pixel = depth_ == 32 ? fill | kOpaque : fill & 0xFFFFFFu;
        xcb_change_gc(connection_, plainGc_, XCB_GC_FOREGROUND, &pixel);
        fillSet_ = fill;
        fillKnown_ = true;
    }
    // The rectangles of a QRegion do not overlap, so no area is drawn twice.
    for (const QRect& part : changed) drawRect(scene, part);
    xcb_flush(connection_);
    return true;
}

void XcbPresenter::drawRect(const Scene& scene, const QRect& area)
{
    // Straight into the window: the key colour's fill only where no opaque picture lies (so a
    // pixel under opaque pictures alone is written once, by its picture), then every picture
    // over the rectangle in draw order, cut to it by the copy's own source area.
    const int f = factor_;
    // Only pictures without a mask are cut out; under a masked one the fill must be there to show
    // through the holes.
    QRegion bare(area);
    for (const PlacedPicture& placed : scene) {
        if (!placed.drawable) continue;
        const auto it = copies_.find(placed.picture);
        if (it != copies_.end() && it->second.mask == 0)
            bare -= QRect(placed.left, placed.top, it->second.width, it->second.height);
    }
    for (const QRect& part : bare) {
        const xcb_rectangle_t box{static_cast<int16_t>(part.x() * f), static_cast<int16_t>(part.y() * f),
                                  static_cast<uint16_t>(part.width() * f), static_cast<uint16_t>(part.height() * f)};
        // Uses the foreground of plainGc_, which present() sets before its first call here;
        // repaint() relies on that colour too.
        xcb_poly_fill_rectangle(connection_, window_, plainGc_, 1, &box);
    }
    // QRect's right() is the last column inside: x 10 and width 5 give 14, so 1 is added for the
    // exclusive edge.
    const Rect cut{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    for (const PlacedPicture& placed : scene) {
        if (!placed.drawable) continue;
        const auto it = copies_.find(placed.picture);
        if (it == copies_.end()) continue;
        const Copy& copy = it->second;
        const Rect part = intersect(cut, {placed.left, placed.top, placed.left + copy.width, placed.top + copy.height});
        if (part.empty()) continue;
        uint32_t gc = plainGc_;
        if (copy.mask) {
            gc = maskedGc_;
            // The clip origin is in window coordinates, so it has to follow the picture. The three
            // fields mirror what maskedGc_ holds on the server and spare a request when neither
            // mask nor place has changed.
            if (maskSet_ != copy.mask || maskX_ != placed.left * f || maskY_ != placed.top * f) {
                // The values must stand in the order of the flag bits: origin x, origin y, then
                // mask.
                const uint32_t values[] = {static_cast<uint32_t>(placed.left * f),
                                           static_cast<uint32_t>(placed.top * f), copy.mask};
                xcb_change_gc(connection_, maskedGc_, XCB_GC_CLIP_ORIGIN_X | XCB_GC_CLIP_ORIGIN_Y | XCB_GC_CLIP_MASK,
                              values);
                maskSet_ = copy.mask;
                maskX_ = placed.left * f;
                maskY_ = placed.top * f;
            }
        }
        // The source offset skips what the cut removed. With factor 3, a picture 32 wide at left
        // -8 and an area from 0 to 100 gives a part from 0 to 24: source x 24, target x 0, width
        // 72.
        xcb_copy_area(connection_, copy.pixmap, window_, gc, static_cast<int16_t>((part.left - placed.left) * f),
                      static_cast<int16_t>((part.top - placed.top) * f), static_cast<int16_t>(part.left * f),
                      static_cast<int16_t>(part.top * f), static_cast<uint16_t>((part.right - part.left) * f),
                      static_cast<uint16_t>((part.bottom - part.top) * f));
    }
}

// Restores window content that was lost. present() cannot do this, as it would find the same scene
// unchanged and draw nothing.
void XcbPresenter::repaint()
{
    if (failed_) return;
    if (drawnKnown_) {
        drawRect(drawn_, QRect(0, 0, kWidth, kHeight));
    } else {
        // Before the first scene: the picture on show when the presenter was made.
        xcb_copy_area(connection_, start_, window_, plainGc_, 0, 0, 0, 0, static_cast<uint16_t>(kWidth * factor_),
                      static_cast<uint16_t>(kHeight * factor_));
    }
    xcb_flush(connection_);
}

}  // namespace vantorel
