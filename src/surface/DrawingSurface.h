// The drawing surface: a 288 x 98 back buffer shown in its widget, pixel-exact at whole scale factors.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantorel {

// One colour-table entry as a bitmap stores it.
struct TRGBQuad {
    uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};
using TColorTable = std::array<TRGBQuad, 256>;

class TDXDraw : public QWidget {
    Q_OBJECT
public:
    static constexpr int SurfaceWidth = 288;
    static constexpr int SurfaceHeight = 98;

    explicit TDXDraw(QWidget* parent = nullptr);
    ~TDXDraw() override;

    // Started: back buffer and palette exist. Starts by itself when first shown (errors go to
    // the default error report and leave it stopped).
    bool Started() const { return started_; }
    // Starts and restores: both surfaces filled with 0, DefaultColorTable applied, every
    // OnInitialize callback run, ColorTable applied.
    void Initialize();
    // Runs OnFinalize and drops the surfaces. The destructor drops them without the callbacks,
    // as the components they reach may already be gone.
    void Finalize();

    bool IsReady() const;
    // Fills the back buffer with a raw pixel value (0 is black); nothing without a back buffer.
    void FillColor(uint32_t value);
    // Shows the back buffer in the widget; a picture equal to the one on show is not shown again.
    void Present();
    // Applies ColorTable as the palette when started; nothing before.
    void ApplyPalette();

    QImage* Surface() { return started_ ? &surface_ : nullptr; }
    // The last presented picture (what the widget shows).
    const QImage& Presented() const { return presented_; }
    // How many presents changed the picture on screen (for the frame counter of the bench scripts).
    uint64_t presentCount() const { return presentCount_; }
    // Presents that changed a picture on screen, over all surfaces of the program (the frame
    // timer wakes less often while this stands still).
    static uint64_t presentSerial();

    TColorTable ColorTable{};
    TColorTable DefaultColorTable{};
    // The table last applied as the palette (a 32-bit surface shows no difference).
    const TColorTable& Palette() const { return palette_; }

    // Called after the surface has started and restored (sprite engine target, picture copies),
    // and before it stops.
    std::vector<std::function<void()>> OnInitialize;
    std::vector<std::function<void()>> OnFinalize;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTable(const TColorTable& table);
    void dropSurfaces();

    bool started_ = false;
    bool shownOnce_ = false;
    bool busy_ = false;  // starting, restoring or stopping
    QImage surface_;
    QImage presented_;
    QImage scaled_;  // presented_ as shown on a scaled screen, made once per picture
    uint64_t presentCount_ = 0;
    TColorTable palette_{};
};

// The picture as a screen of the given device pixel ratio shows it: at a whole factor each pixel
// a square block (nearest neighbour); at a fractional factor covering ceil(size x ratio) device
// pixels, each device pixel mixed from the picture pixels it covers by their areas.
QImage scaledForScreen(const QImage& picture, qreal ratio);

} // namespace vantorel
