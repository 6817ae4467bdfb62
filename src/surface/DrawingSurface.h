// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface: a 288 x 98 back buffer shown in its widget, pixel-exact at whole scale factors and zooms.
#pragma once

#include "pictures/Scene.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vantorel {

class PictureList;
class XcbPresenter;

// Where the surface is in its life.
enum class SurfaceStage : uint8_t {
    Unstarted,    // no back buffer yet: the first show (or start()) makes it
    Starting,     // the back buffer made, the onStarted callbacks running
    Started,      // frames are drawn on the back buffer and presented
    StartFailed,  // the start raised an error; no frame is presented
};

// Which present shows the playfield.
enum class PresentPath : uint8_t {
    BackBuffer,         // the widget paints the back buffer; the X server may take over
    ServerAfterPaint,   // the X server takes over once the paint going on is on screen
    Server,             // the X server draws the scene from its own copies of the pictures
    BackBufferForGood,  // the X server is not asked again: not xcb, switched off, refused or failed
};

// The surface's whole mode: its stage, its present and its zoom.
struct SurfaceState {
    SurfaceStage stage = SurfaceStage::Unstarted;
    PresentPath present = PresentPath::BackBuffer;
    int zoom = 1;
    friend bool operator==(const SurfaceState&, const SurfaceState&) = default;
};

class DrawingSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 288;
    static constexpr int kHeight = 98;

    explicit DrawingSurface(QWidget* parent = nullptr);
    ~DrawingSurface() override;

    const SurfaceState& state() const { return state_; }
    // Started (or starting): the back buffer exists. Starts by itself when first shown (errors
    // go to the default error report and leave it without frames).
    bool isStarted() const { return state_.stage == SurfaceStage::Starting || state_.stage == SurfaceStage::Started; }
    // Starts: both surfaces filled with 0, every onStarted callback run; what the callbacks drew
    // on the back buffer is then the picture on show. Nothing once started.
    void start();

    bool isReady() const;
    // Fills the back buffer with a raw pixel value (0 is black); nothing without a back buffer.
    void fill(uint32_t value);
    // Shows the back buffer in the widget at once: only the column strips that changed are
    // painted and sent to the screen; a picture equal to the one on show is not shown again.
    void present();
    // Shows `scene`, the pictures the sprites drew on the back buffer in draw order. On X with
    // a whole factor, once the X server holds the pictures, the server draws what changed in
    // the scene from its own copies, and the back buffer's pixels are not used (the sprite
    // engine need not draw them: onPresenting tells it). Else, as present().
    void present(const Scene& scene);

    // The whole factor the widget enlarges the back buffer by (1 to kMaxZoom): the widget is
    // 288 x 98 times it, and each back-buffer pixel a square of zoom x zoom pixels, on top of the
    // screen's own device pixel ratio.
    static constexpr int kMaxZoom = 16;
    void setZoom(int zoom);
    int zoom() const { return state_.zoom; }
    // Device pixels per back-buffer pixel: the screen's device pixel ratio times the zoom.
    qreal screenFactor() const;

    QImage* backBuffer() { return isStarted() ? &surface_ : nullptr; }
    // The last presented picture (what the widget shows).
    const QImage& presented() const { return presented_; }
    // How many presents changed the picture on screen (for the frame counter of the bench scripts).
    uint64_t presentCount() const { return presentCount_; }
    // Presents that changed a picture on screen, over all surfaces of the program (the frame
    // timer wakes less often while this stands still).
    static uint64_t presentSerial();

    // The pictures the X server may hold copies of; none, and the X server draws nothing.
    const PictureList* pictures = nullptr;
    // Called with true when the X server takes over drawing the scene, with false when the
    // back buffer's pixels are shown again.
    std::function<void(bool)> onPresenting;
    // The X server draws the scene (for the tests and the bench).
    bool presentingInServer() const { return state_.present == PresentPath::Server; }
    XcbPresenter* serverPresenter() const { return presenter_.get(); }
    // The whole factor of device pixels per playfield pixel (the zoom times the device pixel
    // ratio), 0 when it is fractional.
    int wholeScale() const;

    // Called in order once the back buffer exists (the pictures' drawable copies, the sprite
    // engine's target, the first picture). When one raises an error the surface keeps its
    // buffers, so a target handed out stays valid, and presents nothing.
    std::vector<std::function<void()>> onStarted;

    QPaintEngine* paintEngine() const override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startPresenter();
    // Back to the back buffer at once: drawn again from `shown` (by default the scene the X
    // server drew last; before its first one, the picture it started with) and shown whole.
    // `forGood`: the X server is not asked again.
    void fallBack(const char* why, bool forGood, const Scene* shown = nullptr);
    // Takes `present` and says so, with the reason, in the vantorel.surface log.
    void choosePresent(PresentPath present, const QString& why);

    SurfaceState state_;
    std::unique_ptr<XcbPresenter> presenter_;  // set while the present is Server
    const char* notYetWhy_ = nullptr;          // why the X server has not taken over, as last logged
    uint32_t fillValue_ = 0;

    QImage surface_;
    QImage presented_;
    // The picture on show at the screen's factor when that is not 1: at a whole factor kept
    // up to date strip by strip as presents change it, at a fractional one made anew.
    QImage scaled_;
    uint64_t presentCount_ = 0;
};

// Hands `target` the back buffer once the surface has started (at once when it has started
// already): what draws on the back buffer finds it this way.
void followBackBuffer(DrawingSurface& surface, const std::function<void(QImage*)>& target);

// Copies into `shown` what differs in `picture` (both of one size and format) and returns where:
// for each 32-pixel column strip that differs, one rectangle from its first to its last
// changed row. Empty when the two are equal.
QRegion copyChangedStrips(const QImage& picture, QImage& shown);

// Writes `part` of `picture` into `enlarged` (the picture's size times `factor`), each pixel a
// factor x factor block: the one place a whole factor's picture is made.
void enlargeInto(const QImage& picture, QImage& enlarged, int factor, const QRect& part);

// The picture as a screen of the given device pixel ratio shows it: at a whole factor each pixel
// a square block (nearest neighbour); at a fractional factor covering ceil(size x ratio) device
// pixels, each device pixel mixed from the picture pixels it covers by their areas.
QImage scaledForScreen(const QImage& picture, qreal ratio);

}  // namespace vantorel
