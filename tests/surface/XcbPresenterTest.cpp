// SPDX-License-Identifier: GPL-3.0-or-later
// On a real X server: the window's pixels, read back from the server, are the CPU picture.
// Run by xcb_present_xvfb.sh on an Xvfb of its own, at the scale factor QT_SCALE_FACTOR gives.
#include "surface/XcbPresenter.h"
#include "game/GameRules.h"
#include "pictures/PictureList.h"
#include "sprite/Sprite.h"
#include "support/MainWindowFixture.h"
#include "surface/DrawingSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <xcb/xcb.h>

using namespace vantorel;

namespace {

struct Placed {
    const char* picture;
    int x, y, z;
};

struct SceneCase {
    const char* name;
    std::vector<Placed> sprites;
};

// A letter column's sprite size and the banner's (0 x 0 at the playfield's centre) as the game
// makes them.
void placeSprites(SpriteEngine& engine, PictureList& pictures, const std::vector<Placed>& sprites)
{
    engine.removeAll();
    for (const Placed& placed : sprites) {
        auto* sprite = new ImageSprite(&engine);
        sprite->picture = pictures.find(QString::fromLatin1(placed.picture));
        const bool banner = sprite->picture->width() == DrawingSurface::kWidth;
        sprite->width = banner ? 0 : sprite->picture->width();
        sprite->height = banner ? 0 : sprite->picture->height();
        sprite->x = placed.x;
        sprite->y = placed.y;
        sprite->setZOrder(placed.z);
    }
}

// Today's CPU picture of the sprites as a screen of the factor shows it.
QImage cpuPicture(SpriteEngine& engine, int factor)
{
    QImage picture(DrawingSurface::kWidth, DrawingSurface::kHeight, QImage::Format_RGB32);
    picture.fill(0xFF000000u);
    for (const PlacedPicture& placed : engine.drawnScene())
        if (placed.drawable) placed.picture->draw(picture, placed.left, placed.top);
    return factor == 1 ? picture : scaledForScreen(picture, factor);
}

xcb_connection_t* connection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// A rectangle of a window's pixels as the X server holds them (its child windows' included).
QImage readBack(const QWidget& widget, const QRect& area)
{
    const int width = area.width(), height = area.height();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(widget.winId()),
                      static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (!reply) return {};
    QImage image(width, height, QImage::Format_RGB32);
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = data[static_cast<size_t>(y) * width + x] | 0xFF000000u;
    }
    std::free(reply);
    return image;
}

// The playfield's window whole.
QImage readBack(const QWidget& widget, int factor)
{
    return readBack(widget, QRect(0, 0, DrawingSurface::kWidth * factor, DrawingSurface::kHeight * factor));
}

// Where two pictures first differ, for the failure message.
QString firstDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, want %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("(%1, %2): %3, want %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16)
                    .arg(want.pixel(x, y), 8, 16);
    return {};
}

class XcbPresent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        pictures.loadStoredPictures();
        surface.onStarted.push_back([this] { pictures.makeDrawableCopies(); });
        followBackBuffer(surface, [this](QImage* target) { engine.setTarget(target); });
        surface.pictures = &pictures;
        surface.onPresenting = [this](bool inServer) { engine.setSceneOnly(inServer); };
        beforeShow();
        surface.setZoom(qEnvironmentVariableIntValue("XCB_PRESENT_TEST_ZOOM") > 0
                            ? qEnvironmentVariableIntValue("XCB_PRESENT_TEST_ZOOM")
                            : 1);
        surface.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
        factor = surface.wholeScale();
    }

    // Draws the sprites as a frame does and shows them.
    void frame()
    {
        surface.fill(0);
        engine.drawAll();
        surface.present(engine.drawnScene());
        QCoreApplication::processEvents();
    }

    void expectShown(const char* what)
    {
        xcb_aux_sync();
        const QImage got = readBack(surface, factor);
        const QImage want = cpuPicture(engine, factor);
        EXPECT_TRUE(got == want) << what << ": " << qPrintable(firstDifference(got, want));
    }

    static void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    }

    // What a test adds to the surface before it is shown and starts.
    virtual void beforeShow() {}

    PictureList pictures;
    SpriteEngine engine;
    DrawingSurface surface;
    int factor = 1;
};

const std::vector<SceneCase>& sceneTable();

// The title screen, as the window starts it: its picture is drawn as the surface starts.
class XcbPresentTitle : public XcbPresent {
protected:
    void beforeShow() override
    {
        placeSprites(engine, pictures, sceneTable()[0].sprites);
        surface.onStarted.push_back([this] {
            surface.fill(0);
            engine.drawAll();
            surface.present(engine.drawnScene());
        });
    }
};

const std::vector<SceneCase>& sceneTable()
{
    static const std::vector<SceneCase> table = {
        {"the title banner", {{"Title", 144, 49, 0}}},
        {"nine standing letters",
         {{"A", 0, 0, 2},
          {"S", 32, 0, 2},
          {"D", 64, 0, 2},
          {"F", 96, 0, 2},
          {"G", 128, 0, 2},
          {"H", 160, 0, 2},
          {"J", 192, 0, 2},
          {"K", 224, 0, 2},
          {"L", 256, 0, 2}}},
        {"a letter falling at y 40", {{"A", 0, 0, 2}, {"S", 32, 40, 2}, {"D", 64, 0, 2}}},
        {"the same letter two rows lower", {{"A", 0, 0, 2}, {"S", 32, 42, 2}, {"D", 64, 0, 2}}},
        {"a letter at y 66, its last rows cut", {{"A", 0, 0, 2}, {"S", 32, 66, 2}, {"D", 64, 0, 2}}},
        {"a letter at y 96, two rows on show", {{"A", 0, 0, 2}, {"S", 32, 96, 2}, {"D", 64, 0, 2}}},
        {"a letter at y 97, one row on show", {{"A", 0, 0, 2}, {"S", 32, 97, 2}, {"D", 64, 0, 2}}},
        {"a letter below the playfield", {{"A", 0, 0, 2}, {"S", 32, 98, 2}, {"D", 64, 0, 2}}},
        {"a new letter in the column", {{"A", 0, 0, 2}, {"Q", 32, 0, 2}, {"D", 64, 0, 2}}},
        {"the ball over a falling letter", {{"A", 0, 0, 2}, {"S", 32, 50, 2}, {"D", 64, 0, 2}, {"Tama", 40, 60, 3}}},
        {"the ball one pixel on", {{"A", 0, 0, 2}, {"S", 32, 52, 2}, {"D", 64, 0, 2}, {"Tama", 41, 60, 3}}},
        {"the ball at the left edge", {{"A", 0, 0, 2}, {"Tama", -16, 66, 3}}},
        {"the ball at the right edge", {{"L", 256, 30, 2}, {"Tama", 271, 66, 3}}},
        {"the new-best banner over letters", {{"A", 0, 10, 2}, {"K", 224, 50, 2}, {"New", 144, 49, 0}}},
        {"the new-best banner above letters, its key showing them",
         {{"A", 0, 10, 2}, {"K", 224, 50, 2}, {"New", 144, 49, 5}}},
        {"the title banner above the ball", {{"Tama", 100, 40, 3}, {"Title", 144, 49, 5}}},
        {"the end banner", {{"End", 144, 49, 0}}},
        {"the end banner beneath the ball", {{"End", 144, 49, 0}, {"Tama", 120, 40, 3}}},
        {"the empty playfield", {}},
        {"the title banner again", {{"Title", 144, 49, 0}}},
    };
    return table;
}

}  // namespace

// Every scene of the table, one after another as frames show them, so each present sends only
// what changed since the one before.
TEST_F(XcbPresent, EachSceneShowsTheCpuPicture)
{
    const bool wanted = qgetenv("VANTOREL_XCB_PRESENT") != "0" && factor > 0;
    for (const SceneCase& scene : sceneTable()) {
        placeSprites(engine, pictures, scene.sprites);
        frame();
        EXPECT_EQ(surface.presentingInServer(), wanted) << scene.name;
        if (factor > 0) expectShown(scene.name);
    }
}

// The zoom changed while the X server draws: the picture at the new factor is right at once
// (the CPU picture), and the frames after it are drawn by the X server again at that factor.
TEST_F(XcbPresent, AZoomChangeShowsThePictureAtTheNewFactor)
{
    if (factor <= 0) GTEST_SKIP() << "fractional factor";
    placeSprites(engine, pictures, sceneTable()[9].sprites);
    frame();
    const bool wanted = qgetenv("VANTOREL_XCB_PRESENT") != "0";
    EXPECT_EQ(surface.presentingInServer(), wanted);
    surface.setZoom(surface.zoom() == 2 ? 1 : 2);
    QTest::qWait(50);
    factor = surface.wholeScale();
    expectShown("right after the zoom change");
    placeSprites(engine, pictures, sceneTable()[10].sprites);
    frame();
    EXPECT_EQ(surface.presentingInServer(), wanted);
    if (surface.presentingInServer()) {
        EXPECT_EQ(surface.serverPresenter()->factor(), factor);
    }
    expectShown("the next frame");
}

// The title screen: its picture is made as the surface starts, the X server takes over from
// the paint that shows it, and the scene stays as it is, so no frame presents it again. Each
// new zoom must show that picture at the new factor at once, and again once the X server has
// taken over at that factor.
TEST_F(XcbPresentTitle, ANewZoomOnAnUnchangedSceneShowsItAtTheNewFactor)
{
    const qreal screenRatio = surface.devicePixelRatioF();
    if (factor <= 0 || screenRatio != std::round(screenRatio)) GTEST_SKIP() << "fractional factor";
    const bool wanted = qgetenv("VANTOREL_XCB_PRESENT") != "0";
    auto waitForServer = [&] {
        QElapsedTimer waited;
        waited.start();
        while (wanted && !surface.presentingInServer() && waited.elapsed() < 5000) QTest::qWait(10);
        QTest::qWait(20);
    };
    waitForServer();
    ASSERT_EQ(surface.presentingInServer(), wanted);
    expectShown("the title screen as it starts");
    // Only zooms whose window the screen holds whole can be read back.
    const int ratio = static_cast<int>(screenRatio);
    const QSize screen = surface.screen()->geometry().size() * ratio;
    for (const int zoom : {4, 1, 3, 2, 7, 2}) {
        if (DrawingSurface::kWidth * zoom * ratio > screen.width() ||
            (DrawingSurface::kHeight * zoom + 32) * ratio > screen.height())
            continue;
        const std::string step = "zoom " + std::to_string(zoom);
        surface.setZoom(zoom);
        QTest::qWait(20);
        factor = surface.wholeScale();
        expectShown((step + ", at once").c_str());
        waitForServer();
        EXPECT_EQ(surface.presentingInServer(), wanted) << step;
        if (surface.presentingInServer()) {
            EXPECT_EQ(surface.serverPresenter()->factor(), factor) << step;
        }
        expectShown((step + ", the X server drawing").c_str());
    }
}

// An expose of the window (here: the window hidden and shown again) paints the whole picture.
TEST_F(XcbPresent, AnExposeShowsThePictureAgain)
{
    if (factor <= 0) GTEST_SKIP() << "fractional factor";
    placeSprites(engine, pictures, sceneTable()[13].sprites);
    frame();
    surface.hide();
    QCoreApplication::processEvents();
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    QTest::qWait(50);
    expectShown("after an expose");
}

// A presenter pixmap freed behind its back: the X error turns the presenter off, and the
// picture drawn again on the CPU is the one on show.
TEST_F(XcbPresent, AnXErrorFallsBackWithThePictureRight)
{
    if (!surface.presentingInServer()) {
        placeSprites(engine, pictures, sceneTable()[0].sprites);
        frame();
    }
    if (!surface.presentingInServer()) GTEST_SKIP() << "the presenter is off here";
    XcbPresenter* presenter = surface.serverPresenter();
    const Picture* letter = pictures.find(QStringLiteral("S"));
    xcb_free_pixmap(presenter->connection(), presenter->pixmapOf(letter));
    placeSprites(engine, pictures, {{"A", 0, 0, 2}, {"S", 32, 20, 2}, {"New", 144, 49, 0}});
    frame();
    QElapsedTimer waited;
    waited.start();
    while (surface.presentingInServer() && waited.elapsed() < 5000) QTest::qWait(10);
    ASSERT_FALSE(surface.presentingInServer()) << "no fallback after the X error";
    EXPECT_FALSE(engine.sceneOnly());
    expectShown("right after the fallback");
    // And the frames after it, on the CPU path.
    placeSprites(engine, pictures, {{"A", 0, 0, 2}, {"S", 32, 22, 2}, {"New", 144, 49, 0}});
    frame();
    QTest::qWait(20);
    expectShown("a frame after the fallback");
    EXPECT_FALSE(surface.presentingInServer()) << "the presenter came back after an error";
}

namespace {
class XcbWindow : public vantorel::testing_support::MainWindowFixture {
protected:
    void TearDown() override
    {
        // On X the window's placement is saved as its native window goes, as the program does it.
        application().guard([this] { window->destroyWindowHandle(); });
        MainWindowFixture::TearDown();
    }
};
}  // namespace

// The whole game window during a typing game with a letter falling, after the countdown has
// written its line on the strip: the strip is what Qt paints, the playfield the CPU picture.
TEST_F(XcbWindow, TheCountdownStripAndThePlayfieldBothShowRight)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // All of it on the screen, where the X server can read it back.
    window->move(0, 0);
    QTest::qWait(50);
    if (qEnvironmentVariableIntValue("XCB_PRESENT_TEST_ZOOM") > 0)
        window->setZoom(qEnvironmentVariableIntValue("XCB_PRESENT_TEST_ZOOM"));
    QTest::qWait(50);
    DrawingSurface& surface = *window->playfieldSurface();
    const int factor = surface.wholeScale();
    if (factor <= 0) GTEST_SKIP() << "fractional factor";
    GameRules& rules = window->rules();
    putBestFile(vantorel::testing_support::bestRecordBytes(35, 25));
    rules.armTypingGame();
    rules.judgeKey(32);
    for (int i = 0; i < 3; ++i) rules.runFrame();
    rules.judgeKey(rules.state().columnLetter[4]);
    for (int i = 0; i < 20; ++i) rules.runFrame();
    rules.countdownTick(GameKind::Typing);
    QTest::qWait(100);
    std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    EXPECT_EQ(surface.presentingInServer(), qgetenv("VANTOREL_XCB_PRESENT") != "0");
    EXPECT_FALSE(window->countdownLine().isEmpty());

    // The playfield, read from the top-level window where it lies in it.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint at = surface.mapTo(window.get(), QPoint(0, 0)) * ratio;
    const QImage field = readBack(*window, QRect(at, QSize(DrawingSurface::kWidth, DrawingSurface::kHeight) * factor));
    const QImage want = cpuPicture(rules.playfield(), factor);
    EXPECT_TRUE(field == want) << "playfield: " << qPrintable(firstDifference(field, want));

    // The strip above it, as Qt renders the window's widgets.
    const QRect strip(surface.mapTo(window.get(), QPoint(0, -32)), QSize(DrawingSurface::kWidth, 32));
    const QImage shownStrip = readBack(*window, QRect(strip.topLeft() * ratio, strip.size() * ratio));
    QImage rendered = window->grab(strip).toImage().convertToFormat(QImage::Format_RGB32);
    rendered.setDevicePixelRatio(1);
    EXPECT_TRUE(shownStrip == rendered) << "strip: " << qPrintable(firstDifference(shownStrip, rendered));
}

// The title screen of the window as the program starts it, its scene never presented again:
// the window size chosen in the menu, full screen on and off twice, each shows the playfield's
// picture at the factor it is shown at, read from the playfield's own window.
TEST_F(XcbWindow, TheTitleScreenShowsAfterEachNewWindowSize)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const qreal screenRatio = window->devicePixelRatioF();
    if (screenRatio != std::round(screenRatio)) GTEST_SKIP() << "fractional factor";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->move(0, 0);
    DrawingSurface& surface = *window->playfieldSurface();
    const bool wanted = qgetenv("VANTOREL_XCB_PRESENT") != "0";
    auto expectTitle = [&](const std::string& step) {
        QElapsedTimer waited;
        waited.start();
        while (wanted && !surface.presentingInServer() && waited.elapsed() < 5000) QTest::qWait(10);
        QTest::qWait(50);
        std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
        const int factor = surface.wholeScale();
        ASSERT_GT(factor, 0) << step;
        EXPECT_EQ(surface.presentingInServer(), wanted) << step;
        const QImage got = readBack(surface, factor);
        const QImage want = cpuPicture(window->rules().playfield(), factor);
        EXPECT_TRUE(got == want) << step << ": " << qPrintable(firstDifference(got, want));
    };
    expectTitle("at start");
    ASSERT_FALSE(window->rules().playfield().drawnScene().empty());
    const QSize screen = window->screen()->geometry().size();
    for (const int zoom : {4, 1, 3}) {
        if (DrawingSurface::kWidth * zoom * screenRatio > screen.width() * screenRatio || zoom * 200 > screen.height())
            continue;
        window->setZoom(zoom);
        expectTitle("window size " + std::to_string(zoom));
    }
    for (int round = 1; round <= 2; ++round) {
        window->setFullScreen(true);
        expectTitle("full screen, round " + std::to_string(round));
        window->setFullScreen(false);
        expectTitle("back from full screen, round " + std::to_string(round));
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
