// One full frame of a running hitting game: nine falling letters and the ball, stepped, swept,
// filled and drawn into the 288 x 98 back buffer; and the picture made for a scaled screen.
#include "pictures/PictureList.h"
#include "surface/DrawingSurface.h"
#include "sprite/Sprite.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace vantorel;

namespace {

constexpr uint8_t kBlack = 0, kLightYellow = 1, kYellow = 2;

// A 32 x 32 tile: one-pixel black frame, black strokes of a glyph on the tile colour.
std::unique_ptr<TPictureCollectionItem> tile(int w, int h, uint8_t background, int glyph)
{
    auto item = std::make_unique<TPictureCollectionItem>();
    item->TransparentColor = clWhite;
    TDIB& dib = item->Picture;
    dib.Width = w;
    dib.Height = h;
    dib.ColorTable[kLightYellow] = {153, 255, 255, 0};
    dib.ColorTable[kYellow] = {0, 255, 255, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool stroke = x > 8 && x < w - 8 && y > 6 && y < h - 6 && (x * 7 + y * glyph) % 11 < 3;
            dib.Pixels.push_back(frame || stroke ? kBlack : background);
        }
    return item;
}

// A letter column: falls 2 pixels per frame and comes back at the top below the playfield.
struct Letter final : TImageSprite {
    using TImageSprite::TImageSprite;
    void Step(int moveCount) override
    {
        TImageSprite::Step(moveCount);
        Y += 2;
        if (Y >= 98)
            Y = -32;
    }
};

// The ball: sweeps 1 pixel per frame between the walls and looks for letters it meets.
struct Ball final : TImageSprite {
    using TImageSprite::TImageSprite;
    bool toRight = true;
    int hits = 0;
    void Step(int moveCount) override
    {
        TImageSprite::Step(moveCount);
        X += toRight ? 1 : -1;
        if (X >= 288 - 33 || X <= 0)
            toRight = !toRight;
        CheckCollisions();
    }
    void OnCollide(TSprite*, bool& done) override
    {
        ++hits;
        done = true;
    }
};

void BM_FullFrame(benchmark::State& state)
{
    TDXDraw draw;
    TDXSpriteEngine engine;
    std::vector<std::unique_ptr<TPictureCollectionItem>> items;
    for (int k = 0; k < 9; ++k)
        items.push_back(tile(32, 32, kLightYellow, 3 + k));
    items.push_back(tile(33, 32, kYellow, 5));
    draw.OnInitialize.push_back([&] {
        for (auto& item : items)
            item->Restore();
    });
    engine.setDXDraw(&draw);
    draw.Initialize();

    for (int k = 0; k < 9; ++k) {
        auto* letter = new Letter(engine.Engine());
        letter->PictureItem = items[k].get();
        letter->Width = 32;
        letter->Height = 32;
        letter->X = k * 32;
        letter->Y = -32 + (k * 13) % 130;
        letter->setZOrder(2);
    }
    auto* ball = new Ball(engine.Engine());
    ball->PictureItem = items[9].get();
    ball->Width = 33;
    ball->Height = 32;
    ball->X = 100;
    ball->Y = 60;
    ball->setZOrder(3);

    for (auto _ : state) {
        engine.StepAll(1);
        engine.SweepDead();
        draw.FillColor(0);
        engine.DrawAll();
        benchmark::DoNotOptimize(draw.Surface()->constBits());
        benchmark::ClobberMemory();
    }
    state.counters["hits"] = ball->hits;
}
BENCHMARK(BM_FullFrame)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The idle title screen: one playfield-sized banner, colour keyed, and the present test.
void BM_TitleFrame(benchmark::State& state)
{
    TDXDraw draw;
    TDXSpriteEngine engine;
    auto banner = std::make_unique<TPictureCollectionItem>();
    banner->TransparentColor = clBlack;
    TDIB& dib = banner->Picture;
    dib.Width = 288;
    dib.Height = 98;
    dib.ColorTable[1] = {0, 0, 255, 0};
    dib.ColorTable[2] = {0, 255, 255, 0};
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 288; ++x)
            dib.Pixels.push_back(x > 200 - y ? ((x + y) % 9 < 2 ? 2 : 1) : ((x * y) % 13 == 0 ? 1 : 0));
    draw.OnInitialize.push_back([&] { banner->Restore(); });
    engine.setDXDraw(&draw);
    draw.Initialize();
    auto* title = new TImageSprite(engine.Engine());
    title->PictureItem = banner.get();
    title->X = 144;
    title->Y = 49;

    for (auto _ : state) {
        engine.StepAll(1);
        engine.SweepDead();
        draw.FillColor(0);
        engine.DrawAll();
        draw.Present();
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
        for (int x = 0; x < 288; ++x)
            picture.setPixel(x, y, (x / 32 + y / 32) % 2 ? 0xFFFFFF99u : 0xFF000000u);
    const qreal ratio = static_cast<qreal>(state.range(0)) / 100.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scaledForScreen(picture, ratio));
}
BENCHMARK(BM_ScaledForScreen)->Arg(200)->Arg(150)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
