// SPDX-License-Identifier: GPL-3.0-or-later
// The window's size: zoom factors that fit a screen, the client drawn at a factor pixel for pixel, the stored choice,
// full screen, and windows kept within small screens.
#include "placement/IniFile.h"
#include "platform/Application.h"
#include "platform/IntervalTimer.h"
#include "platform/ProgramPath.h"
#include "platform/ScreenFit.h"
#include "replay/HeadlessSession.h"
#include "results/ResultsWindow.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"
#include "ui/ReadmeDialog.h"
#include "ui/ReadmeView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace vantorel;

namespace {

const QSize kClient(288, 130);
// A menu bar and a thin frame, as on a desktop.
const QSize kChrome(2, 42);

// The first start's factor: the largest at which the window takes at most a third of the
// available width and height.
TEST(ScreenFit, FirstStartFactorOnScreensOfEverySize)
{
    struct Row {
        QSize available;
        int zoom;
    } const rows[] = {
        {{800, 600}, 1},   {{1024, 768}, 1},  {{1280, 1024}, 1}, {{1366, 768}, 1},
        {{1920, 1080}, 2}, {{1920, 1200}, 2}, {{2560, 1440}, 2}, {{2880, 1800}, 3},
        {{3840, 2160}, 4}, {{7680, 4320}, 4}, {{640, 480}, 1},   {{0, 0}, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(firstStartZoom(kClient, kChrome, row.available), row.zoom)
            << row.available.width() << " x " << row.available.height();
        const QSize outer = zoomedOuterSize(kClient, row.zoom, kChrome);
        if (row.zoom > 1) {
            EXPECT_LE(outer.width() * 3, row.available.width());
        }
    }
    // Which factors the menu enables: those whose window fits the available area.
    EXPECT_TRUE(zoomFits(kClient, 3, kChrome, {866, 432}));
    EXPECT_FALSE(zoomFits(kClient, 3, kChrome, {865, 432}));
    EXPECT_FALSE(zoomFits(kClient, 3, kChrome, {866, 431}));
}

// Full screen: the largest whole factor at which the client fits; windows shrink to the screen.
TEST(ScreenFit, LargestFactorAndWindowsWithinTheScreen)
{
    EXPECT_EQ(largestZoomWithin(kClient, {1920, 1061}, 16), 6);
    EXPECT_EQ(largestZoomWithin(kClient, {1024, 749}, 16), 3);
    EXPECT_EQ(largestZoomWithin(kClient, {287, 600}, 16), 1) << "never below 1";
    EXPECT_EQ(largestZoomWithin(kClient, {7680, 4320}, 16), 26 > 16 ? 16 : 26);

    const QMargins frame(4, 24, 4, 4);
    EXPECT_EQ(clientSizeWithin({531, 365}, frame, {1920, 1080}), QSize(531, 365)) << "fits: kept";
    EXPECT_EQ(clientSizeWithin({531, 365}, frame, {341, 256}), QSize(333, 228)) << "both ways too big";
    EXPECT_EQ(clientSizeWithin({188, 67}, frame, {341, 80}), QSize(188, 52)) << "one way";
    EXPECT_EQ(clientSizeWithin({531, 365}, frame, {4, 4}), QSize(1, 1));
}

// A main window whose INI file lies in a folder of its own (the other tests keep theirs beside
// the test program): its choice of factor is this test's alone.
class WindowSize : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        setProgramArgv0(QFile::encodeName(dir.filePath(QStringLiteral("vantorel"))).constData());
        application().title = QStringLiteral("Vantorel");
    }
    void TearDown() override
    {
        window.reset();
        setProgramArgv0(QFile::encodeName(QCoreApplication::arguments().front()).constData());
        QDir::setCurrent(previous);
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("vantorel.ini")); }
    void writeIni(const QByteArray& bytes)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray ini() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    std::string iniValue(const char* section, const char* key) const
    {
        return IniFile(QFile::encodeName(iniPath()).toStdString()).readString(section, key, "<none>");
    }
    void open()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        QCoreApplication::processEvents();
    }
    QImage clientPicture() const { return window->client()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir dir;
    QString previous;
    HeadlessSession session;
    std::unique_ptr<MainWindow> window;
};

// Every factor the screen holds: the client area, its strip and labels, the countdown line and
// the playfield are the picture at factor 1 with each pixel a square block of that factor, and the
// window is the client at that size with the menu bar of the desktop's size.
TEST_F(WindowSize, ClientAreaAtEachFactorIsTheFactorOnePictureEnlarged)
{
    open();
    window->menu().zooms[0]->trigger();
    ASSERT_EQ(window->zoom(), 1);
    // A game armed and its countdown line written: every part of the strip shows.
    window->menu().armTypingGame->trigger();
    window->countdown(GameKind::Typing)->setEnabled(true);
    window->countdown(GameKind::Typing)->trigger();
    ASSERT_FALSE(window->countdownLine().isEmpty());
    QCoreApplication::processEvents();
    const QImage atOne = clientPicture();
    const int ratio = static_cast<int>(window->devicePixelRatioF());
    ASSERT_EQ(atOne.size(), kClient * ratio);
    const int menuBar = window->height() - window->client()->height();

    int tried = 0;
    for (int zoom = 1; zoom <= kMenuZooms; ++zoom) {
        if (!window->menu().zooms[zoom - 1]->isEnabled()) continue;
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        ++tried;
        window->menu().zooms[zoom - 1]->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->zoom(), zoom);
        EXPECT_TRUE(window->menu().zooms[zoom - 1]->isChecked());
        EXPECT_EQ(window->client()->size(), kClient * zoom);
        EXPECT_EQ(window->playfieldSurface()->geometry(), QRect(0, 32 * zoom, 288 * zoom, 98 * zoom));
        EXPECT_EQ(window->promptLabel()->pos(), QPoint(48, 8) * zoom);
        EXPECT_EQ(window->titleLabel()->pos(), QPoint(92, 8) * zoom);
        EXPECT_EQ(window->size(), QSize(288 * zoom, 130 * zoom + menuBar)) << "the menu bar keeps its size";
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
        const QImage shown = clientPicture();
        ASSERT_EQ(shown.size(), kClient * zoom * ratio);
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) wrong += shown.pixel(x, y) != atOne.pixel(x / zoom, y / zoom);
        EXPECT_EQ(wrong, 0);
        // The playfield against its back buffer, block by block.
        const QImage field = window->playfieldSurface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& presented = window->playfieldSurface()->presented();
        wrong = 0;
        for (int y = 0; y < field.height(); ++y)
            for (int x = 0; x < field.width(); ++x)
                wrong += field.pixel(x, y) != presented.pixel(x / (zoom * ratio), y / (zoom * ratio));
        EXPECT_EQ(wrong, 0) << "playfield";
    }
    EXPECT_GE(tried, 2);
    if (window->screen()->availableGeometry().width() >= 1920) {
        EXPECT_GE(tried, 3) << "1 to 3 on a 1920 x 1080 screen";
    }

    // A factor the screen cannot hold is disabled and ignores a click.
    for (int zoom = kMenuZooms; zoom >= 1; --zoom) {
        QAction* item = window->menu().zooms[zoom - 1];
        if (item->isEnabled()) break;
        const int before = window->zoom();
        item->trigger();
        EXPECT_EQ(window->zoom(), before) << "zoom " << zoom;
    }
}

// The choice is kept in a section of its own; "Form1.Bounds" is written and read as always, so
// an INI file of an older copy keeps working and one written now still places an older copy.
TEST_F(WindowSize, StoredChoiceRoundTripAndAnOldIniWithoutIt)
{
    writeIni("[Bounds]\r\nForm1.Bounds=0,-1,-1,-1,-1,100,80,390,250\r\n");
    open();
    EXPECT_EQ(window->zoom(),
              firstStartZoom(kClient, window->chromeSize(), window->screen()->availableGeometry().size()))
        << "an old INI file: the first start's factor";
    EXPECT_EQ(window->zoom(), 1) << "on the 800 x 800 test screen";
    EXPECT_EQ(window->pos(), QPoint(100, 80)) << "its placement restored";
    EXPECT_EQ(iniValue("Window", "Zoom"), "<none>") << "nothing stored before a choice";

    window->menu().zooms[1]->trigger();
    EXPECT_EQ(iniValue("Window", "Zoom"), "2");
    EXPECT_EQ(iniValue("Bounds", "Form1.Bounds"), "0,-1,-1,-1,-1,100,80,390,250") << "untouched until closing";
    const QRect frame = window->frameGeometry();
    window.reset();
    const std::string bounds = iniValue("Bounds", "Form1.Bounds");
    EXPECT_EQ(bounds, "0,-1,-1,-1,-1," + std::to_string(frame.left()) + "," + std::to_string(frame.top()) + "," +
                          std::to_string(frame.left() + frame.width()) + "," +
                          std::to_string(frame.top() + frame.height()))
        << "the zoomed window's rectangle, in the nine numbers";

    open();
    EXPECT_EQ(window->zoom(), 2) << "the stored choice wins";
    EXPECT_TRUE(window->menu().zooms[1]->isChecked());
    EXPECT_EQ(window->pos(), frame.topLeft());
    window.reset();

    // A hand-written value that is no factor of the menu counts as none.
    for (const char* value : {"0", "5", "two", "", "-1"}) {
        IniFile(QFile::encodeName(iniPath()).toStdString()).writeString("Window", "Zoom", value);
        open();
        EXPECT_EQ(window->zoom(), 1) << "Zoom=" << value;
        window.reset();
    }
}

// A stored rectangle off every screen comes onto the screen whole at the window's zoomed size,
// also when it was stored at a smaller factor (by an older copy, or before a choice).
TEST_F(WindowSize, PlacementOffTheScreenAtTheZoomedSize)
{
    writeIni("[Window]\r\nZoom=2\r\n[Bounds]\r\nForm1.Bounds=0,-1,-1,-1,-1,5000,5000,5290,5170\r\n");
    open();
    ASSERT_EQ(window->zoom(), 2);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(QRect(window->pos(), window->size()))) << window->pos().x() << "," << window->pos().y();
    EXPECT_EQ(window->pos().x() + window->width(), area.right() + 1) << "at the nearest place that shows it whole";
}

// Full screen: the client at the largest factor that fits below the menu bar, centred on black;
// leaving it gives back the window, its factor and its place. The choice of factor is not changed.
TEST_F(WindowSize, FullScreenOnAndOff)
{
    open();
    window->menu().zooms[1]->trigger();
    QCoreApplication::processEvents();
    const QRect windowed = window->geometry();
    const QSize screen = window->screen()->geometry().size();

    window->menu().fullScreen->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->fullScreen());
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(window->menu().fullScreen->isChecked());
    EXPECT_TRUE(window->menuBar()->isVisible()) << "the menus stay reachable";
    const QWidget* area = window->centralWidget();
    EXPECT_EQ(window->size(), screen);
    const QSize room = area->size();
    const int shown = window->shownZoom();
    EXPECT_EQ(shown, largestZoomWithin(kClient, room, DrawingSurface::kMaxZoom));
    EXPECT_EQ(window->client()->size(), kClient * shown);
    const QRect client = window->client()->geometry();
    EXPECT_LE(std::abs(client.left() - (room.width() - client.right() - 1)), 1) << "centred across";
    EXPECT_LE(std::abs(client.top() - (room.height() - client.bottom() - 1)), 1) << "centred down";
    EXPECT_EQ(area->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(window->zoom(), 2);

    // Esc stays a game key: no shortcut takes it; F11 is the full screen's.
    EXPECT_EQ(window->menu().fullScreen->shortcut(), QKeySequence(Qt::Key_F11));

    window->menu().fullScreen->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->fullScreen());
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window->shownZoom(), 2);
    EXPECT_EQ(window->geometry(), windowed);
    EXPECT_EQ(iniValue("Window", "Zoom"), "2");

    // A factor chosen in full screen leaves it.
    window->setFullScreen(true);
    window->menu().zooms[0]->trigger();
    EXPECT_FALSE(window->fullScreen());
    EXPECT_EQ(window->zoom(), 1);
    EXPECT_EQ(window->client()->size(), kClient);
}

// Closed in full screen, the window keeps the place and size it had before full screen, as
// leaving full screen gives them back: the next start opens there, at its factor.
TEST_F(WindowSize, ClosedInFullScreenKeepsTheWindowedPlacement)
{
    writeIni("[Window]\r\nZoom=2\r\n[Bounds]\r\nForm1.Bounds=0,-1,-1,-1,-1,40,30,330,190\r\n");
    open();
    ASSERT_EQ(window->zoom(), 2);
    const QRect windowed = window->frameGeometry();
    const std::string expected =
        "0,-1,-1,-1,-1," + std::to_string(windowed.left()) + "," + std::to_string(windowed.top()) + "," +
        std::to_string(windowed.left() + windowed.width()) + "," + std::to_string(windowed.top() + windowed.height());
    window->menu().fullScreen->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->windowState() & Qt::WindowFullScreen);
    ASSERT_NE(window->size(), windowed.size());
    window.reset();
    EXPECT_EQ(iniValue("Bounds", "Form1.Bounds"), expected);

    open();
    EXPECT_FALSE(window->fullScreen());
    EXPECT_EQ(window->frameGeometry(), windowed);
    // Full screen and back, then closed: as before.
    window->menu().fullScreen->trigger();
    QCoreApplication::processEvents();
    window->menu().fullScreen->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frameGeometry(), windowed);
    window.reset();
    EXPECT_EQ(iniValue("Bounds", "Form1.Bounds"), expected);
}

// A second copy's window opens moved down and right by a title bar's height where the first
// one stands (at the stored place, or at the start position without one), a third past the
// second; the stored place is not changed by that, and a copy moved since keeps its own.
TEST_F(WindowSize, SecondCopyOpensCascaded)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored place" : "start position");
        if (stored)
            writeIni("[Bounds]\r\nForm1.Bounds=0,-1,-1,-1,-1,40,30,330,190\r\n");
        else
            QFile::remove(iniPath());
        open();
        const QPoint first = window->frameGeometry().topLeft();
        if (stored) {
            EXPECT_EQ(first, QPoint(40, 30));
        }
        auto second = std::make_unique<MainWindow>();
        second->show();
        QCoreApplication::processEvents();
        const QPoint step = second->frameGeometry().topLeft() - first;
        EXPECT_GT(step.x(), 0);
        EXPECT_EQ(step.x(), step.y()) << "down and right alike";
        auto third = std::make_unique<MainWindow>();
        third->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(third->frameGeometry().topLeft(), first + 2 * step);
        const std::string firstPlace =
            "0,-1,-1,-1,-1," + std::to_string(first.x()) + "," + std::to_string(first.y()) + ",";
        third.reset();
        EXPECT_EQ(iniValue("Bounds", "Form1.Bounds").substr(0, firstPlace.size()), firstPlace)
            << "not moved: the place it was moved from";
        second.reset();
        EXPECT_EQ(iniValue("Bounds", "Form1.Bounds").substr(0, firstPlace.size()), firstPlace);
        // Moved by the player, a copy keeps the place it was moved to.
        second = std::make_unique<MainWindow>();
        second->show();
        QCoreApplication::processEvents();
        second->move(300, 200);
        QCoreApplication::processEvents();
        const QRect moved = second->frameGeometry();
        second.reset();
        const std::string movedPlace =
            "0,-1,-1,-1,-1," + std::to_string(moved.left()) + "," + std::to_string(moved.top()) + ",";
        EXPECT_EQ(iniValue("Bounds", "Form1.Bounds").substr(0, movedPlace.size()), movedPlace);
        window.reset();
    }
}

// Windows on a screen too small for them (run at scale factor 4, see CMakeLists.txt: 200 x 200
// logical pixels): each opens within the available area. At the usual scale they keep their sizes.
TEST_F(WindowSize, WindowsKeepWithinTheScreen)
{
    open();
    const QSize available = window->screen()->availableGeometry().size();
    const bool small = available.width() < 600;

    ReadmeDialog readme(window.get());
    AboutBox about(window.get());
    for (QDialog* dialog : {static_cast<QDialog*>(&readme), static_cast<QDialog*>(&about)}) {
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_LE(dialog->frameGeometry().width(), available.width()) << dialog->objectName().toStdString();
        EXPECT_LE(dialog->frameGeometry().height(), available.height()) << dialog->objectName().toStdString();
        EXPECT_TRUE(window->screen()->availableGeometry().contains(dialog->frameGeometry()))
            << dialog->objectName().toStdString();
        dialog->hide();
    }
    if (!small) {
        EXPECT_EQ(readme.size(), QSize(531, 365));
        EXPECT_EQ(about.size(), QSize(188, 67));
        EXPECT_EQ(readme.okButton->geometry(), QRect(231, 8, 75, 25));
    } else {
        // The OK button stays on the dialog, the text view takes what is left above it.
        EXPECT_TRUE(readme.rect().contains(readme.okButton->mapTo(&readme, readme.okButton->rect().bottomLeft())));
        EXPECT_EQ(readme.view->height(), readme.height() - 41);
        EXPECT_EQ(readme.view->width(), readme.width());
    }

    window->menu().results->trigger();
    QCoreApplication::processEvents();
    ResultsWindow* results = window->resultsWindow();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(results->frameGeometry()));
    if (!small) {
        EXPECT_EQ(results->size(), QSize(780, 600));
    }
    EXPECT_LT(results->minimumSize().width(), results->maximumSize().width()) << "resizable";
    results->close();
}

// The results window opens beside the main window (run on a 1920 x 1080 screen too), and as it closes its size and
// place are kept in a section of their own: it reopens as it was, also after a restart.
TEST_F(WindowSize, ResultsWindowBesideTheMainWindowAndWhereItWas)
{
    writeIni("[Bounds]\r\nForm1.Bounds=0,-1,-1,-1,-1,0,0,290,160\r\n");
    open();
    window->menu().results->trigger();
    QCoreApplication::processEvents();
    ResultsWindow* results = window->resultsWindow();
    ASSERT_NE(results, nullptr);
    const QRect mainFrame = window->frameGeometry();
    const QRect placed = results->frameGeometry();
    // Beside where the screen has room for both (the 1920 x 1080 run), else within the screen.
    if (window->screen()->availableGeometry().width() >= mainFrame.right() + 8 + placed.width()) {
        EXPECT_FALSE(placed.intersects(mainFrame))
            << "beside, not over the game: " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
            << placed.height() << " and " << mainFrame.x() << "," << mainFrame.y() << " " << mainFrame.width() << "x"
            << mainFrame.height();
    }
    EXPECT_TRUE(window->screen()->availableGeometry().contains(placed));

    results->resize(500, 420);
    results->move(20, 200);
    QCoreApplication::processEvents();
    const QRect moved(results->frameGeometry().topLeft(), results->size());
    results->close();
    EXPECT_EQ(iniValue("Results", "Geometry"),
              QStringLiteral("%1,%2,500,420").arg(moved.x()).arg(moved.y()).toStdString());

    window.reset();
    open();
    window->menu().results->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->resultsWindow()->size(), QSize(500, 420));
    EXPECT_EQ(window->resultsWindow()->frameGeometry().topLeft(), moved.topLeft());
    EXPECT_EQ(iniValue("Bounds", "Form1.Bounds").substr(0, 2), "0,") << "the placement as always";
}

// A stored size below the window's minimum or beyond the screen, or a place off every screen
// (a damaged or hand-edited INI file): the window opens within its bounds, whole on the
// screen, and keeps that as it closes.
TEST_F(WindowSize, StoredResultsGeometryWithinItsBounds)
{
    struct Row {
        const char* stored;
        QSize size;            // expected; empty: the whole available area
        bool onPrimaryCorner;  // the place brought back to the primary screen's corner
    } const rows[] = {
        {"10,10,1,1", ResultsWindow::kMinimumSize, false},
        {"10,10,359,500", QSize(360, 500), false},
        {"10,10,30000,30000", QSize(), false},
        {"-9000,-9000,500,420", QSize(500, 420), true},
        {"90000,10,500,420", QSize(500, 420), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        writeIni(QByteArray("[Bounds]\r\nForm1.Bounds=0,-1,-1,-1,-1,0,0,290,160\r\n[Results]\r\nGeometry=") +
                 row.stored + "\r\n");
        open();
        window->menu().results->trigger();
        QCoreApplication::processEvents();
        ResultsWindow* results = window->resultsWindow();
        ASSERT_NE(results, nullptr);
        const QRect area = window->screen()->availableGeometry();
        EXPECT_EQ(results->minimumSize(), ResultsWindow::kMinimumSize);
        if (row.size.isEmpty()) {
            EXPECT_EQ(results->frameGeometry().size(), area.size());
        } else {
            EXPECT_EQ(results->size(), row.size);
        }
        EXPECT_TRUE(area.contains(results->frameGeometry()));
        if (row.onPrimaryCorner) {
            EXPECT_EQ(results->frameGeometry().topLeft(),
                      QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        }
        const QSize shown = results->size();
        results->close();
        const std::string kept = iniValue("Results", "Geometry");
        EXPECT_NE(kept.find("," + std::to_string(shown.width()) + "," + std::to_string(shown.height())),
                  std::string::npos)
            << kept;
        window.reset();
    }
}

}  // namespace
