// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing: the surface's start and present, picture placement, clipping and the colour key.
#include "pictures/PictureList.h"
#include "sprite/Sprite.h"
#include "surface/DrawingSurface.h"
#include "surface/SurfaceLog.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

// Palette indices of the hand-made pictures.
constexpr uint8_t kBlack = 0, kYellow = 1, kWhite = 2, kRed = 3;
const QRgb rgbBlack = qRgb(0, 0, 0), rgbYellow = qRgb(255, 255, 153), rgbWhite = qRgb(255, 255, 255),
           rgbRed = qRgb(255, 0, 0);

// A picture item filled by hand: index(x, y) gives each pixel's palette index.
std::unique_ptr<Picture> makeItem(int w, int h, uint32_t key, const std::function<uint8_t(int, int)>& index)
{
    auto item = std::make_unique<Picture>();
    item->name = "test";
    item->transparentColor = key;
    Bitmap& dib = item->bitmap;
    dib.width = w;
    dib.height = h;
    dib.colorTable[kYellow] = {153, 255, 255, 0};
    dib.colorTable[kWhite] = {255, 255, 255, 0};
    dib.colorTable[kRed] = {0, 0, 255, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dib.pixels.push_back(index(x, y));
    return item;
}

std::unique_ptr<Picture> solidItem(int w, int h, uint8_t colour = kYellow)
{
    return makeItem(w, h, kColorWhite, [colour](int, int) { return colour; });
}

// A drawing surface with a sprite engine bound to it as it starts, and the pictures' drawable
// copies made then.
struct SurfaceAndEngine : testing::Test {
    DrawingSurface draw;
    SpriteEngine engine;
    std::vector<std::unique_ptr<Picture>> items;

    Picture* add(std::unique_ptr<Picture> item)
    {
        items.push_back(std::move(item));
        return items.back().get();
    }
    void start()
    {
        draw.onStarted.push_back([this] {
            for (auto& item : items) item->makeDrawableCopy();
        });
        followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
        draw.start();
        ASSERT_TRUE(draw.isReady());
    }
    ImageSprite* sprite(Picture* item, double x, double y, int w, int h)
    {
        auto* s = new ImageSprite(&engine);
        s->picture = item;
        s->x = x;
        s->y = y;
        s->width = w;
        s->height = h;
        return s;
    }
    // Fill, draw all, and the back buffer.
    const QImage& frame(uint32_t background = 0)
    {
        draw.fill(background);
        engine.drawAll();
        return *draw.backBuffer();
    }
};

// The rectangle covered by pixels other than `background`, and how many there are.
struct Covered {
    QRect rect;
    int count = 0;
};
Covered covered(const QImage& image, QRgb background = rgbBlack)
{
    Covered c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                c.rect |= QRect(x, y, 1, 1);
                ++c.count;
            }
    return c;
}

// Gathers what a widget is asked to paint.
struct PaintWatch : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};
}  // namespace

// Starting the surface: both surfaces black, the callbacks run in order (the picture list, then
// the engine), and the root draws on the back buffer; what the callbacks drew is the first
// picture shown.
TEST_F(SurfaceAndEngine, StartBindsTheRootAndFillsBlack)
{
    EXPECT_FALSE(draw.isReady());
    draw.fill(0x123456);  // nothing without a back buffer
    engine.drawAll();
    draw.present();
    EXPECT_EQ(draw.presentCount(), 0u);

    start();
    EXPECT_EQ(engine.target(), draw.backBuffer());
    EXPECT_EQ(engine.viewRect(), (PixelRect{0, 0, 288, 98}));
    EXPECT_EQ(draw.backBuffer()->size(), QSize(288, 98));
    EXPECT_EQ(covered(*draw.backBuffer()).count, 0);
    EXPECT_EQ(covered(draw.presented()).count, 0);
}

// What a callback draws during the start is the picture on show once started.
TEST_F(SurfaceAndEngine, WhatTheStartDrawsIsThePictureOnShow)
{
    auto* tile = add(solidItem(32, 32, kRed));
    sprite(tile, 100, 20, 32, 32);
    followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
    draw.onStarted.push_back([&] {
        tile->makeDrawableCopy();
        engine.drawAll();
    });
    draw.start();
    EXPECT_EQ(covered(draw.presented()).rect, QRect(100, 20, 32, 32));
    EXPECT_EQ(draw.presented(), *draw.backBuffer());
}

// The surface's state names its stage, present and zoom; a start whose callback fails leaves
// it without frames, while the back buffer it handed out stays a picture to draw on.
TEST_F(SurfaceAndEngine, StateFollowsTheStartAndAFailedStartPresentsNothing)
{
    // Not the X server's platform: the back buffer for good.
    EXPECT_EQ(draw.state(), (SurfaceState{SurfaceStage::Unstarted, PresentPath::BackBufferForGood, 1}));
    draw.setZoom(3);
    EXPECT_EQ(draw.state().zoom, 3);
    draw.setZoom(1);
    auto* tile = add(solidItem(32, 32, kRed));
    sprite(tile, 100, 20, 32, 32);
    followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
    draw.onStarted.push_back([] { throw std::runtime_error("no pictures"); });
    EXPECT_THROW(draw.start(), std::runtime_error);
    EXPECT_EQ(draw.state().stage, SurfaceStage::StartFailed);
    EXPECT_FALSE(draw.isReady());
    EXPECT_EQ(draw.backBuffer(), nullptr);
    ASSERT_NE(engine.target(), nullptr);
    EXPECT_EQ(engine.target()->size(), QSize(288, 98));
    tile->makeDrawableCopy();
    engine.drawAll();  // on the buffer it was handed
    draw.present(engine.drawnScene());
    EXPECT_EQ(draw.presentCount(), 0u);
    EXPECT_EQ(covered(*engine.target()).rect, QRect(100, 20, 32, 32));
}

// Which present the surface takes, and why, goes to the vantorel.surface log when that is asked for.
TEST(SurfaceLog, ThePresentTakenIsLoggedWithItsReason)
{
    EXPECT_FALSE(surfaceLog().isInfoEnabled());
    testing_support::LogCapture log("vantorel.surface");
    DrawingSurface surface;
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("present: the back buffer for good - the platform is %1, not xcb")
                                           .arg(QGuiApplication::platformName())});
}

// FillColor takes a raw 32-bit pixel value; 0 is black.
TEST_F(SurfaceAndEngine, FillColorWritesTheRawValue)
{
    start();
    EXPECT_EQ(frame(0x00FF0000).pixel(17, 40), rgbRed);
    EXPECT_EQ(frame(0).pixel(287, 97), rgbBlack);
}

// Present shows the back buffer, but only a picture that differs from the one on show.
TEST_F(SurfaceAndEngine, PresentSkipsAnUnchangedPicture)
{
    auto* item = add(solidItem(32, 32));
    start();
    frame();
    draw.present();  // still the black of the start
    EXPECT_EQ(draw.presentCount(), 0u);
    sprite(item, 10, 10, 32, 32);
    frame();
    draw.present();
    EXPECT_EQ(draw.presentCount(), 1u);
    EXPECT_EQ(draw.presented(), *draw.backBuffer());
    for (int i = 0; i < 5; ++i) {
        frame();
        draw.present();
    }
    EXPECT_EQ(draw.presentCount(), 1u);
    engine.removeAll();
    frame();
    draw.present();
    EXPECT_EQ(draw.presentCount(), 2u);
    EXPECT_EQ(covered(draw.presented()).count, 0);
}

// What differs goes over by 32-pixel column strips: each strip with a change gives one rectangle
// from its first to its last changed row (never the bounding box of several), and afterwards
// the shown picture equals the new one.
TEST(ChangedStrips, OneRectanglePerChangedStrip)
{
    struct Row {
        const char* name;
        QSize size;
        std::vector<QPoint> changed;  // pixels set white
        std::vector<QRect> strips;
    };
    const Row rows[] = {
        {"nothing changed", {288, 98}, {}, {}},
        {"one pixel", {288, 98}, {{40, 10}}, {{32, 10, 32, 1}}},
        {"first to last changed row", {288, 98}, {{33, 5}, {60, 40}}, {{32, 5, 32, 36}}},
        {"two strips far apart, not the field between",
         {288, 98},
         {{3, 2}, {200, 90}},
         {{0, 2, 32, 1}, {192, 90, 32, 1}}},
        {"across a strip edge", {288, 98}, {{31, 7}, {32, 9}}, {{0, 7, 32, 1}, {32, 9, 32, 1}}},
        {"a narrow last strip", {40, 20}, {{39, 19}}, {{32, 19, 8, 1}}},
        {"the corners", {288, 98}, {{0, 0}, {287, 97}}, {{0, 0, 32, 1}, {256, 97, 32, 1}}},
    };
    for (const Row& row : rows) {
        QImage shown(row.size, QImage::Format_RGB32);
        shown.fill(0xFF000000u);
        QImage picture = shown.copy();
        for (const QPoint& p : row.changed) picture.setPixel(p, 0xFFFFFFFFu);
        QRegion expected;
        for (const QRect& r : row.strips) expected += r;
        const QRegion region = copyChangedStrips(picture, shown);
        EXPECT_EQ(region, expected) << row.name;
        EXPECT_EQ(region.rectCount(), expected.rectCount()) << row.name;
        EXPECT_EQ(shown, picture) << row.name;
    }
}

// A present paints the changed strips at once, within the present, and nothing else; the
// surface is painted from what was presented, pixel for pixel, part by part. At a fractional
// scale factor (run with 2 and 1.5 too, see CMakeLists.txt), where the area mixing blends
// across the strips' edges, a present paints the whole surface.
TEST_F(SurfaceAndEngine, PresentPaintsOnlyTheChangedStripsAtOnce)
{
    auto* tile = add(solidItem(32, 32, kRed));
    followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
    draw.onStarted.push_back([&] { tile->makeDrawableCopy(); });
    draw.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(draw.isReady());
    PaintWatch watch;
    draw.installEventFilter(&watch);
    QCoreApplication::processEvents();
    watch.painted = QRegion();

    sprite(tile, 0, 10, 32, 32);
    sprite(tile, 160, 50, 32, 32);
    frame();
    draw.present();
    const qreal scale = draw.devicePixelRatioF();
    const bool fractional = scale != static_cast<int>(scale);
    EXPECT_EQ(watch.painted, fractional ? QRegion(draw.rect()) : QRegion(0, 10, 32, 32) + QRegion(160, 50, 32, 32));

    watch.painted = QRegion();
    frame();
    draw.present();  // the same picture: nothing painted
    EXPECT_TRUE(watch.painted.isEmpty());

    if (fractional) return;  // the mixed picture is checked by FractionalScaleCoversTheWholeArea
    const int ratio = static_cast<int>(scale);
    const QRect part(150, 40, 50, 30);
    const QImage shown = draw.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), part.size() * ratio);
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += shown.pixel(x, y) != draw.presented().pixel(part.x() + x / ratio, part.y() + y / ratio);
    EXPECT_EQ(wrong, 0) << "device pixel ratio " << ratio;
}

// The picture is centred in the sprite with halving truncated toward zero: a 33 x 32 picture
// on a 0 x 0 sprite at (100, 50) starts 16 left and 16 above.
TEST_F(SurfaceAndEngine, PictureRectHalvingTruncates)
{
    auto* ball = add(solidItem(33, 32));
    start();
    auto* s = sprite(ball, 100, 50, 0, 0);
    EXPECT_EQ(s->pictureRect(), (PixelRect{84, 34, 84, 34}));
    const Covered c = covered(frame());
    EXPECT_EQ(c.rect, QRect(84, 34, 33, 32));
    EXPECT_EQ(c.count, 33 * 32);
}

// Whether a sprite is drawn depends on its own rectangle strictly overlapping the view; what
// is drawn is cut at the back buffer's edges.
TEST_F(SurfaceAndEngine, DrawingIsCutAtTheEdges)
{
    auto* tile = add(solidItem(32, 32));
    start();
    struct Row {
        const char* name;
        double x, y;
        QRect drawn;
    };
    const Row rows[] = {
        {"top 98 is below the view", 100, 98, {}},
        {"top 97 shows its first row", 100, 97, {100, 97, 32, 1}},
        {"left 288 is right of the view", 288, 10, {}},
        {"left 287 shows its first column", 287, 10, {287, 10, 1, 32}},
        {"bottom edge at 0 touches only", 100, -32, {}},
        {"top -31 shows its last row", 100, -31, {100, 0, 32, 1}},
        {"left -31.9 truncates to -31", -31.9, 10, {0, 10, 1, 32}},
        {"corner cut on two sides", 270, 80, {270, 80, 18, 18}},
        {"whole", 0, 0, {0, 0, 32, 32}},
    };
    for (const Row& row : rows) {
        engine.removeAll();
        sprite(tile, row.x, row.y, 32, 32);
        const Covered c = covered(frame());
        EXPECT_EQ(c.rect, row.drawn) << row.name;
        EXPECT_EQ(c.count, row.drawn.width() * row.drawn.height()) << row.name;
    }
}

// A 0 x 0 banner sprite at the playfield's centre with a playfield-sized picture covers the
// playfield exactly; one on the view's edge is not drawn at all, however large its picture.
TEST_F(SurfaceAndEngine, BannerCoversThePlayfieldExactly)
{
    auto* banner = add(makeItem(288, 98, kColorBlack, [](int x, int y) { return (x + y) % 3 == 0 ? kRed : kYellow; }));
    start();
    sprite(banner, 144, 49, 0, 0);
    const QImage& image = frame();
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 288; ++x)
            ASSERT_EQ(image.pixel(x, y), (x + y) % 3 == 0 ? rgbRed : rgbYellow) << x << "," << y;

    engine.removeAll();
    sprite(banner, 144, 98, 0, 0);
    EXPECT_EQ(covered(frame()).count, 0);
}

// pixels of the key colour are left out when the item is transparent, drawn when not; the
// key is the item's transparentColor (0x00BBGGRR) as the surface stores it.
TEST_F(SurfaceAndEngine, KeyColourPixelsAreLeftOut)
{
    const auto checker = [](uint8_t key) { return [key](int x, int) { return x % 2 == 0 ? key : kRed; }; };
    auto* whiteKeyed = add(makeItem(8, 1, kColorWhite, checker(kWhite)));
    auto* blackKeyed = add(makeItem(8, 1, kColorBlack, checker(kBlack)));
    auto* opaque = add(makeItem(8, 1, kColorWhite, checker(kWhite)));
    opaque->transparent = false;
    start();
    sprite(whiteKeyed, 0, 0, 8, 1);
    sprite(blackKeyed, 0, 1, 8, 1);
    sprite(opaque, 0, 2, 8, 1);
    const QImage& image = frame(0x0000FF00);  // green shows where nothing is drawn
    const QRgb green = qRgb(0, 255, 0);
    for (int x = 0; x < 8; ++x) {
        const QRgb drawnOrGreen = x % 2 == 0 ? green : rgbRed;
        EXPECT_EQ(image.pixel(x, 0), drawnOrGreen) << "white key, x " << x;
        EXPECT_EQ(image.pixel(x, 1), drawnOrGreen) << "black key, x " << x;
        EXPECT_EQ(image.pixel(x, 2), x % 2 == 0 ? rgbWhite : rgbRed) << "not transparent, x " << x;
    }
}

// Later entries of the draw list are drawn over earlier ones; Shown false hides a sprite.
TEST_F(SurfaceAndEngine, DrawListOrderDecidesWhatIsOnTop)
{
    auto* yellow = add(solidItem(10, 10, kYellow));
    auto* red = add(solidItem(10, 10, kRed));
    start();
    auto* top = sprite(red, 0, 0, 10, 10);
    top->setZOrder(3);
    sprite(yellow, 0, 0, 10, 10)->setZOrder(2);
    EXPECT_EQ(frame().pixel(5, 5), rgbRed);
    top->shown = false;
    EXPECT_EQ(frame().pixel(5, 5), rgbYellow);
}

// The scene is unchanged only while drawAll would put the same pictures at the same pixels in
// the same order: a move within the same pixel is no change; a move, another picture, hiding,
// a new order, a sprite more or less, a new drawable copy or a new target is.
TEST_F(SurfaceAndEngine, SceneChangedTable)
{
    auto* yellow = add(solidItem(10, 10, kYellow));
    auto* red = add(solidItem(10, 10, kRed));
    auto uncopied = solidItem(10, 10);
    start();
    struct Row {
        const char* name;
        std::function<void(ImageSprite* a, ImageSprite* b)> change;
        bool changed;
    };
    const Row rows[] = {
        {"nothing", [](ImageSprite*, ImageSprite*) {}, false},
        {"within the same pixel", [](ImageSprite* a, ImageSprite*) { a->x += 0.25; }, false},
        {"a step down", [](ImageSprite* a, ImageSprite*) { a->y += 2; }, true},
        {"another picture", [&](ImageSprite* a, ImageSprite*) { a->picture = red; }, true},
        {"hidden", [](ImageSprite* a, ImageSprite*) { a->shown = false; }, true},
        {"a new order", [](ImageSprite*, ImageSprite* b) { b->setZOrder(5); }, true},  // b was first
        {"a sprite more", [&](ImageSprite*, ImageSprite*) { sprite(yellow, 100, 0, 10, 10); }, true},
        {"a sprite less", [](ImageSprite*, ImageSprite* b) { delete b; }, true},
        {"a drawable copy made", [&](ImageSprite*, ImageSprite*) { uncopied->makeDrawableCopy(); }, true},
        {"a new target", [&](ImageSprite*, ImageSprite*) { engine.setTarget(draw.backBuffer()); }, true},
    };
    for (const Row& row : rows) {
        engine.removeAll();
        auto* a = sprite(yellow, 10, 10, 10, 10);
        auto* b = sprite(uncopied.get(), 40, 10, 10, 10);
        uncopied->dropDrawableCopy();
        frame();
        EXPECT_FALSE(engine.sceneChanged()) << row.name << ": just drawn";
        row.change(a, b);
        EXPECT_EQ(engine.sceneChanged(), row.changed) << row.name;
    }
    // Noting the scene draws nothing.
    engine.removeAll();
    frame();
    sprite(red, 0, 0, 10, 10);
    ASSERT_TRUE(engine.sceneChanged());
    EXPECT_EQ(covered(*draw.backBuffer()).count, 0);
}

// Nothing is drawn before the surface has started, nor by an item without a drawable copy.
TEST_F(SurfaceAndEngine, NothingWithoutSurfaceOrCopy)
{
    auto* tile = add(solidItem(32, 32));
    auto uncopied = solidItem(32, 32);
    sprite(tile, 0, 0, 32, 32);
    EXPECT_FALSE(tile->hasDrawableCopy());
    engine.drawAll();  // not started: no target, nothing drawn
    EXPECT_EQ(engine.target(), nullptr);
    start();
    sprite(uncopied.get(), 40, 10, 32, 32);
    EXPECT_FALSE(uncopied->hasDrawableCopy());
    tile->dropDrawableCopy();
    EXPECT_EQ(covered(frame()).count, 0);

    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(0xFF000000u);
    tile->draw(target, 0, 0);
    EXPECT_EQ(covered(target).count, 0);
}

// The surface starts when first shown; the widget shows the presented picture pixel for pixel,
// and on a screen of device pixel ratio 2 each pixel becomes a 2 x 2 block (no smoothing).
TEST_F(SurfaceAndEngine, ShowStartsAndPaintsPixelExact)
{
    auto* banner = add(makeItem(288, 98, kColorBlack, [](int x, int y) { return (x ^ y) % 3 == 0 ? kRed : kYellow; }));
    followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
    draw.onStarted.push_back([&] { banner->makeDrawableCopy(); });
    draw.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(draw.isReady());
    sprite(banner, 144, 49, 0, 0);
    frame();
    draw.present();

    // Run once as it is and once with QT_SCALE_FACTOR=2 (see CMakeLists.txt).
    const int ratio = static_cast<int>(draw.devicePixelRatioF());
    const QImage shown = draw.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(288 * ratio, 98 * ratio));
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += shown.pixel(x, y) != draw.presented().pixel(x / ratio, y / ratio);
    EXPECT_EQ(wrong, 0) << "device pixel ratio " << ratio;
}

// At a fractional scale factor (run with QT_SCALE_FACTOR=1.5, see CMakeLists.txt) the picture
// covers the widget's whole device area: no margin, nothing shifted. Wherever the picture is of
// one colour the screen shows exactly that colour, and every pixel keeps an even share: a
// one-pixel line weighs the same wherever it stands, which nearest neighbour would break.
TEST_F(SurfaceAndEngine, FractionalScaleCoversTheWholeArea)
{
    // Blocks of 2 x 2 pixels, each of one colour: at 1.5 a block is 3 x 3 device pixels. The
    // block colour is a function of the block's column and row, so a shift shows too.
    auto blockColour = [](int bx, int by) -> uint8_t { return (bx * 7 + by * 3) % 4; };
    auto* blocks = add(makeItem(288, 98, kColorWhite, [&](int x, int y) { return blockColour(x / 2, y / 2); }));
    followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
    draw.onStarted.push_back([&] { blocks->makeDrawableCopy(); });
    draw.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(draw.isReady());
    const qreal ratio = draw.devicePixelRatioF();
    if (ratio != 1.5) GTEST_SKIP() << "runs at device pixel ratio 1.5, not " << ratio;

    auto* banner = sprite(blocks, 144, 49, 0, 0);
    frame();
    draw.present();
    const QImage shown = draw.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(432, 147));
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += shown.pixel(x, y) != draw.presented().pixel(x / 3 * 2, y / 3 * 2);
    EXPECT_EQ(wrong, 0) << "of " << shown.width() * shown.height() << " device pixels";

    // White lines one pixel wide on black, at every column phase: the light each one spreads
    // over its device columns adds up to 1.5 columns of white, for each of them alike.
    auto* lines =
        add(makeItem(288, 98, kColorBlack, [](int x, int) { return x % 8 == 3 || x % 8 == 6 ? kWhite : kBlack; }));
    lines->makeDrawableCopy();
    banner->picture = lines;
    frame();
    draw.present();
    const QImage lined = draw.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int line = 3; line < 288; line += line % 8 == 3 ? 3 : 5) {
        // The device columns this line's light can reach, between its black neighbours.
        const int first = (line * 3) / 2 - 1, last = ((line + 1) * 3 + 1) / 2;
        double weight = 0;
        for (int x = std::max(0, first); x <= std::min(431, last); ++x) weight += qGreen(lined.pixel(x, 70)) / 255.0;
        EXPECT_NEAR(weight, 1.5, 0.02) << "line at x = " << line;
    }
}

// An item whose pixel data is shorter than its size is refused with an error, not read past.
TEST(picture, ShortPixelDataIsAnError)
{
    auto item = solidItem(4, 4);
    item->bitmap.pixels.resize(15);
    EXPECT_THROW(item->makeDrawableCopy(), Exception);
    EXPECT_FALSE(item->hasDrawableCopy());
}

// The zoom enlarges the back buffer in the widget by a whole factor on top of the screen's ratio:
// each pixel a square block, pixel-exact, also after presents that change only some strips (the
// enlarged picture is kept up to date strip by strip), and a present paints just those strips,
// enlarged. Runs as it is and with QT_SCALE_FACTOR=2 (see CMakeLists.txt).
TEST_F(SurfaceAndEngine, ZoomShowsEachPixelAsASquareBlock)
{
    auto* banner =
        add(makeItem(288, 98, kColorBlack, [](int x, int y) { return (x * 5 + y * 3) % 7 < 3 ? kRed : kYellow; }));
    auto* tile = add(makeItem(32, 32, kColorWhite, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; }));
    followBackBuffer(draw, [this](QImage* target) { engine.setTarget(target); });
    draw.onStarted.push_back([&] {
        banner->makeDrawableCopy();
        tile->makeDrawableCopy();
    });
    draw.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(draw.isReady());
    const int ratio = static_cast<int>(draw.devicePixelRatioF());
    if (ratio != draw.devicePixelRatioF()) GTEST_SKIP() << "whole device pixel ratios only";
    // Drawn last on top of the field: the later sprites of one z order are drawn first.
    ImageSprite* moving = sprite(tile, 0, 20, 32, 32);
    sprite(banner, 144, 49, 0, 0);

    auto wrongPixels = [&](int zoom) {
        const QImage shown = draw.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int factor = zoom * ratio;
        if (shown.size() != QSize(288, 98) * factor) return -1;
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                wrong += shown.pixel(x, y) != draw.presented().pixel(x / factor, y / factor);
        return wrong;
    };
    PaintWatch watch;
    draw.installEventFilter(&watch);
    QCoreApplication::processEvents();

    for (const int zoom : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", device pixel ratio " << ratio);
        draw.setZoom(zoom);
        moving->y = 20;
        EXPECT_EQ(draw.zoom(), zoom);
        EXPECT_EQ(draw.size(), QSize(288, 98) * zoom);
        EXPECT_EQ(draw.screenFactor(), zoom * ratio);
        frame();
        draw.present();
        QCoreApplication::processEvents();
        EXPECT_EQ(wrongPixels(zoom), 0) << "after a zoom change";

        // One letter moves within its column strip: only that strip changes on screen.
        moving->y += 7;
        frame();
        watch.painted = QRegion();
        draw.present();
        EXPECT_EQ(watch.painted.boundingRect(), QRect(QPoint(0, 20) * zoom, QSize(32, 39) * zoom));
        EXPECT_EQ(wrongPixels(zoom), 0) << "after a present of one strip";
    }
    draw.setZoom(1);
}
