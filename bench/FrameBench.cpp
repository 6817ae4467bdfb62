// SPDX-License-Identifier: GPL-3.0-or-later
// One full frame of a running hitting game: nine falling letters and the ball, stepped, swept,
// filled and drawn into the 288 x 98 back buffer; and the picture made for a scaled screen.
#include "pictures/PictureList.h"
#include "sprite/Sprite.h"
#include "surface/DrawingSurface.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace vantorel;

namespace {

constexpr uint8_t kBlack = 0, kLightYellow = 1, kYellow = 2;

// A 32 x 32 tile: one-pixel black frame, black strokes of a glyph on the tile colour.
std::unique_ptr<Picture> tile(int w, int h, uint8_t background, int glyph)
{
    auto item = std::make_unique<Picture>();
    item->transparentColor = kColorWhite;
    Bitmap& dib = item->bitmap;
    dib.width = w;
    dib.height = h;
    dib.colorTable[kLightYellow] = {153, 255, 255, 0};
    dib.colorTable[kYellow] = {0, 255, 255, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool stroke = x > 8 && x < w - 8 && y > 6 && y < h - 6 && (x * 7 + y * glyph) % 11 < 3;
            dib.pixels.push_back(frame || stroke ? kBlack : background);
        }
    return item;
}

// A letter column: falls 2 pixels per frame and comes back at the top below the playfield.
struct Letter final : ImageSprite {
    using ImageSprite::ImageSprite;
    void step(int moveCount) override
    {
        ImageSprite::step(moveCount);
        y += 2;
        if (y >= 98) y = -32;
    }
};

// The ball: sweeps 1 pixel per frame between the walls and looks for letters it meets.
struct Ball final : ImageSprite {
    using ImageSprite::ImageSprite;
    bool toRight = true;
    int hits = 0;
    void step(int moveCount) override
    {
        ImageSprite::step(moveCount);
        x += toRight ? 1 : -1;
        if (x >= 288 - 33 || x <= 0) toRight = !toRight;
        checkCollisions();
    }
    void onCollide(Sprite*, bool& done) override
    {
        ++hits;
        done = true;
    }
};

void BM_FullFrame(benchmark::State& state)
{
    DrawingSurface draw;
    SpriteEngine engine;
    std::vector<std::unique_ptr<Picture>> items;
    for (int k = 0; k < 9; ++k) items.push_back(tile(32, 32, kLightYellow, 3 + k));
    items.push_back(tile(33, 32, kYellow, 5));
    draw.onStarted.push_back([&] {
        for (auto& item : items) item->makeDrawableCopy();
    });
    followBackBuffer(draw, [&](QImage* target) { engine.setTarget(target); });
    draw.start();

    for (int k = 0; k < 9; ++k) {
        auto* letter = new Letter(&engine);
        letter->picture = items[k].get();
        letter->width = 32;
        letter->height = 32;
        letter->x = k * 32;
        letter->y = -32 + (k * 13) % 130;
        letter->setZOrder(2);
    }
    auto* ball = new Ball(&engine);
    ball->picture = items[9].get();
    ball->width = 33;
    ball->height = 32;
    ball->x = 100;
    ball->y = 60;
    ball->setZOrder(3);

    for (auto _ : state) {
        engine.stepAll(1);
        draw.fill(0);
        engine.drawAll();
        benchmark::DoNotOptimize(draw.backBuffer()->constBits());
        benchmark::ClobberMemory();
    }
    state.counters["hits"] = ball->hits;
}
BENCHMARK(BM_FullFrame)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The idle title screen: one playfield-sized banner, colour keyed, and the present test.
void BM_TitleFrame(benchmark::State& state)
{
    DrawingSurface draw;
    SpriteEngine engine;
    auto banner = std::make_unique<Picture>();
    banner->transparentColor = kColorBlack;
    Bitmap& dib = banner->bitmap;
    dib.width = 288;
    dib.height = 98;
    dib.colorTable[1] = {0, 0, 255, 0};
    dib.colorTable[2] = {0, 255, 255, 0};
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 288; ++x)
            dib.pixels.push_back(x > 200 - y ? ((x + y) % 9 < 2 ? 2 : 1) : ((x * y) % 13 == 0 ? 1 : 0));
    draw.onStarted.push_back([&] { banner->makeDrawableCopy(); });
    followBackBuffer(draw, [&](QImage* target) { engine.setTarget(target); });
    draw.start();
    auto* title = new ImageSprite(&engine);
    title->picture = banner.get();
    title->x = 144;
    title->y = 49;

    for (auto _ : state) {
        engine.stepAll(1);
        draw.fill(0);
        engine.drawAll();
        draw.present();
    }
    state.counters["presents"] = static_cast<double>(draw.presentCount());
}
BENCHMARK(BM_TitleFrame)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The picture made for a scaled screen, once per new picture: the whole factor 2 (pixel
// blocks) and the fractional 1.5 (enlarged to 2, reduced smoothly to the device area).
void BM_ScaledForScreen(benchmark::State& state)
{
    QImage picture(288, 98, QImage::Format_RGB32);
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 288; ++x) picture.setPixel(x, y, (x / 32 + y / 32) % 2 ? 0xFFFFFF99u : 0xFF000000u);
    const qreal ratio = static_cast<qreal>(state.range(0)) / 100.0;
    for (auto _ : state) benchmark::DoNotOptimize(scaledForScreen(picture, ratio));
}
BENCHMARK(BM_ScaledForScreen)
    ->Arg(200)
    ->Arg(150)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
