// The drawing surface: a 288 x 98 back buffer shown pixel-exact in its widget.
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

    // Started: back buffer and palette exist. Starts by itself when first shown.
    bool Started() const { return started_; }
    void Initialize();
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

    TColorTable ColorTable{};
    TColorTable DefaultColorTable{};

    // Called after the surface has started and restored (sprite engine target, picture copies),
    // and before it stops.
    std::vector<std::function<void()>> OnInitialize;
    std::vector<std::function<void()>> OnFinalize;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool started_ = false;
    QImage surface_;
    QImage presented_;
    uint64_t presentCount_ = 0;
};

} // namespace vantorel
