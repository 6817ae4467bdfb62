// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout, menu, the key path, the sound switch, the help dialogs and the game's host.
#include "ui/MainWindow.h"

#include "history/HistoryWriter.h"
#include "pictures/ProgramIcon.h"
#include "placement/PlacementStore.h"
#include "placement/WindowSettings.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/IntervalTimer.h"
#include "platform/FramePlacement.h"
#include "platform/KeyboardLayout.h"
#include "platform/ModalUi.h"
#include "platform/ScreenFit.h"
#include "results/ResultsWindow.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/AboutBox.h"
#include "ui/ReadmeDialog.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace vantorel {

namespace {
constexpr int kClientWidth = 288;
constexpr int kClientHeight = 130;
constexpr int kStripHeight = 32;
const QPoint kStartPosition(390, 130);

// The window's font: bold, red, 16 px, the Japanese default face.
QFont windowFont()
{
    QFont font(QString::fromUtf8(kDefaultJapaneseFace));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// Label2's own font: bold italic, 19 px.
QFont titleFont()
{
    QFont font(QString::fromUtf8(kDefaultJapaneseFace));
    font.setPixelSize(19);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

QSize clientSizeAtOne() { return {kClientWidth, kClientHeight}; }

void makeOpaque(QLabel* label, const QColor& text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// The desktop's style for the menu bar, but while a game is armed or runs the bar never takes the
// keyboard by itself: a lone Alt, or Esc out of a menu, would leave it holding the next keys,
// which then open menus instead of starting the game or scoring. Access keys with Alt held still
// open the menus, and on the title screen or with a result on show the bar behaves as the
// desktop's always does.
class MenuBarStyle final : public QProxyStyle {
public:
    MenuBarStyle(std::function<bool()> gameArmed, QObject* owner)
        : QProxyStyle(QApplication::style()->name()), gameArmed_(std::move(gameArmed))
    {
        setParent(owner);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation && gameArmed_ && gameArmed_()) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // The bar outlives the game as the window is taken down.
    void forgetGame() { gameArmed_ = nullptr; }

private:
    std::function<bool()> gameArmed_;
};

// Paints what `draw` draws on a widget of `base` size enlarged `zoom` times, each pixel a square
// block as on the playfield: drawn at factor 1 (at the screen's device pixel ratio) on a picture
// of its own, then enlarged. At factor 1 it draws on the widget itself.
void paintEnlarged(QWidget& widget, const QSize& base, int zoom, const std::function<void(QPainter&)>& draw)
{
    QPainter painter(&widget);
    if (zoom == 1) {
        draw(painter);
        return;
    }
    const qreal ratio = widget.devicePixelRatioF();
    QImage picture((QSizeF(base) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(ratio);
    {
        QPainter onPicture(&picture);
        onPicture.setFont(widget.font());
        draw(onPicture);
    }
    QImage enlarged(picture.size() * zoom, QImage::Format_ARGB32_Premultiplied);
    enlargeInto(picture, enlarged, zoom, picture.rect());
    enlarged.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(0, 0), enlarged);
}

// A label of the strip: at a zoom factor it shows its text as at factor 1, enlarged.
class StripLabel final : public QLabel {
public:
    StripLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    void setZoom(int zoom)
    {
        zoom_ = zoom;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return QLabel::sizeHint() * zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (zoom_ == 1) {
            QLabel::paintEvent(event);
            return;
        }
        const QSize base = QLabel::sizeHint();
        paintEnlarged(*this, base, zoom_, [&](QPainter& painter) {
            // What QLabel paints for a plain text, on the background it fills.
            painter.fillRect(QRect(QPoint(), base), palette().color(backgroundRole()));
            style()->drawItemText(&painter, QRect(QPoint(), base), QStyle::visualAlignment(layoutDirection(), alignment()),
                                  palette(), isEnabled(), text(), foregroundRole());
        });
    }

private:
    int zoom_ = 1;
};

}  // namespace

// The countdown line, written straight onto the strip above the labels. It stays until the
// game repaints the window; an ordinary expose paints it again.
class CountdownLine final : public QWidget {
public:
    explicit CountdownLine(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(windowFont());
        setZoom(1);
    }
    void setZoom(int zoom)
    {
        zoom_ = zoom;
        setGeometry(0, 0, kClientWidth * zoom, kStripHeight * zoom);
        update();
    }
    const QString& text() const { return text_; }
    void write(const QString& text)
    {
        text_ = text;
        repaint();
    }
    void erase() { text_.clear(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (text_.isEmpty()) return;
        paintEnlarged(*this, QSize(kClientWidth, kStripHeight), zoom_, [this](QPainter& painter) {
            painter.setFont(font());
            const QFontMetrics metrics(font());
            // Opaque text, on the window's background, its top-left corner at (65, 8).
            const QRect box(65, 8, metrics.horizontalAdvance(text_), metrics.height());
            painter.fillRect(box, Qt::black);
            painter.setPen(QColor(255, 0, 0));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
        });
    }

private:
    QString text_;
    int zoom_ = 1;
};

MainWindow::MainWindow(QWidget* parent) : MainWindowBase(parent), rules_(*this)
{
    // The INI key of the stored placement is "<object name>.Bounds": "Form1.Bounds" in every
    // vantorel.ini there is, so the name stays.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantorel"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The program's icon is the application's already, and so the window's: it is built here
    // only where no program start has set it (tests).
    if (QApplication::windowIcon().isNull()) setWindowIcon(programIcon());
    // The client area is black and written in the window's font; the menu bar and its menus
    // keep the desktop's colours and font.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    // The client sits in a black area of its own size in the window, centred in the whole
    // screen below the menu bar in full screen.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("clientArea"));
    area->setAutoFillBackground(true);
    area->setPalette(black);
    auto* centred = new QGridLayout(area);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(area);
    client_ = client;
    client->setObjectName(QStringLiteral("client"));
    client->setFont(windowFont());
    client->setFocusPolicy(Qt::StrongFocus);
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    client->setPalette(black);
    centred->addWidget(client, 0, 0, Qt::AlignCenter);
    setCentralWidget(area);

    promptLabel_ = new StripLabel(tr("スペースを押すと始まります"), client);
    promptLabel_->setObjectName(QStringLiteral("promptLabel"));
    promptLabel_->setFont(windowFont());
    makeOpaque(promptLabel_, QColor(255, 0, 0));
    promptLabel_->move(48, 8);
    promptLabel_->adjustSize();
    promptLabel_->hide();

    titleLabel_ = new StripLabel(tr("タッチタイピングゲーム"), client);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(titleFont());
    makeOpaque(titleLabel_, QColor(255, 255, 0));
    titleLabel_->move(92, 8);
    titleLabel_->adjustSize();

    countdownLine_ = new CountdownLine(client);
    countdownLine_->raise();

    surface_ = new DrawingSurface(client);
    surface_->setObjectName(QStringLiteral("playfield"));
    surface_->move(0, kStripHeight);
    // The pictures' drawable copies and the sprites' target follow the surface's start and stop.
    surface_->onStarted.push_back([this] { rules_.pictures().makeDrawableCopies(); });
    surface_->onStopping.push_back([this] { rules_.pictures().dropDrawableCopies(); });
    followBackBuffer(*surface_, [this](QImage* backBuffer) { rules_.playfield().setTarget(backBuffer); });
    // On X the server may draw the sprites' scene from its own copies of the pictures; the
    // sprites then note where their pictures go without drawing their pixels.
    surface_->pictures = &rules_.pictures();
    surface_->onPresenting = [this](bool inServer) { rules_.playfield().setSceneOnly(inServer); };
    // The scene as it stands (the title banner at start-up) is the first picture shown.
    surface_->onStarted.push_back([this] { rules_.drawManualFrame(); });

    frameTimer_ = new FrameTimer(this);
    frameTimer_->setObjectName(QStringLiteral("frameTimer"));
    frameTimer_->setInterval(0);
    frameTimer_->onFrame = [this] { rules_.runFrame(); };

    typingCountdown_ = new IntervalTimer(this);
    typingCountdown_->setObjectName(QStringLiteral("typingCountdown"));
    typingCountdown_->setInterval(1000);
    typingCountdown_->onTick = [this] { rules_.countdownTick(GameKind::Typing); };
    hittingCountdown_ = new IntervalTimer(this);
    hittingCountdown_->setObjectName(QStringLiteral("hittingCountdown"));
    hittingCountdown_->setInterval(1000);
    hittingCountdown_->onTick = [this] { rules_.countdownTick(GameKind::Hitting); };

    buildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    // The stored factor, else the first start's; never one whose window would not fit.
    zoom_ = readStoredZoom(kMenuZooms).value_or(0);
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize(1024, 768);
    if (zoom_ == 0) zoom_ = firstStartZoom(clientSizeAtOne(), chromeSize(), available);
    while (zoom_ > 1 && !zoomFits(clientSizeAtOne(), zoom_, chromeSize(), available)) --zoom_;
    layOutClient(zoom_);
    updateWindowSizeItems();
    move(kStartPosition);

    sounds_.setDevice(&soundDevice_);
    sounds_.loadStoredSounds();
    // The device starts by itself; without one the game is silent. The window does not wait for
    // a device still being opened: the title sound plays once it is.
    try {
        soundDevice_.startWithoutWaiting();
    } catch (...) {
    }
    soundDevice_.followApplicationFocus();

    // The window's key events, whichever child has the focus, pass the key path of eventFilter.
    create();
    windowHandle()->installEventFilter(this);

    // After loading: the stored placement is restored while the window is still hidden,
    // then the frame timer starts running.
    placementStore_ = new IniPlacementStore(this);
    placementStore_->setObjectName(QStringLiteral("placementStore"));
    placementStore_->restoreAfterLoading();
    frameTimer_->setEnabled(true);

    application().guard([this] { rules_.startUp(); });
}

MainWindow::~MainWindow()
{
    if (auto* style = dynamic_cast<MenuBarStyle*>(menuBar()->style())) style->forgetGame();
    if (resultsWindow_) {
        resultsWindow_->removeEventFilter(this);
        // Open as the program ends: it reopens where it stands now. A file that cannot be
        // written is told by the placement's own report as the window goes.
        try {
            if (resultsWindow_->isVisible()) keepResultsGeometry();
        } catch (...) {
        }
    }
    destroyWindowHandle();
    frameTimer_->setEnabled(false);
    rules_.playfield().removeAll();
    soundDevice_.stop();
}

void MainWindow::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setNativeMenuBar(false);

    auto submenu = [](QWidget* owner, const char* name, const QString& caption) {
        auto* menu = new QMenu(caption, owner);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    Menu& m = menu_;
    m.game = submenu(this, "gameMenu", tr("ｹﾞｰﾑ(&G)"));
    bar->addMenu(m.game);
    m.titleScreen = item(m.game, "titleScreen", tr("タイトル画面(&T)"));
    m.typingGame = submenu(m.game, "typingGameMenu", tr("どれだけ打てるかな(&U)"));
    m.game->addMenu(m.typingGame);
    m.armTypingGame = item(m.typingGame, "armTypingGame", tr("ｹﾞｰﾑｽﾀｰﾄ(&S)"));
    m.resetTypingRecord = item(m.typingGame, "resetTypingRecord", tr("最高記録初期化(&I)"));
    m.hittingGame = submenu(m.game, "hittingGameMenu", tr("どれだけ当てられるかな(&A)"));
    m.game->addMenu(m.hittingGame);
    m.armHittingGame = item(m.hittingGame, "armHittingGame", tr("ｹﾞｰﾑｽﾀｰﾄ(&S)"));
    m.resetHittingRecord = item(m.hittingGame, "resetHittingRecord", tr("最高記録初期化(&I)"));
    m.gameSeparator = m.game->addSeparator();
    m.gameSeparator->setObjectName(QStringLiteral("gameSeparator"));
    m.results = item(m.game, "results", tr("成績(&R)…"));

    m.settings = submenu(this, "settingsMenu", tr("設定(&S)"));
    bar->addMenu(m.settings);
    m.soundEffects = item(m.settings, "soundEffects", tr("効果音を鳴らす"));
    m.soundEffects->setCheckable(true);
    m.soundEffects->setChecked(true);
    m.windowSize = submenu(m.settings, "windowSizeMenu", tr("画面の大きさ(&Z)"));
    m.settings->addMenu(m.windowSize);
    auto* zoomGroup = new QActionGroup(m.windowSize);
    for (int z = 1; z <= kMenuZooms; ++z) {
        QAction* zoom = m.windowSize->addAction(tr("%1倍(&%1)").arg(z));
        zoom->setObjectName(QStringLiteral("zoom%1").arg(z));
        zoom->setCheckable(true);
        zoomGroup->addAction(zoom);
        m.zooms[z - 1] = zoom;
    }
    m.windowSizeSeparator = m.windowSize->addSeparator();
    m.windowSizeSeparator->setObjectName(QStringLiteral("windowSizeSeparator"));
    m.fullScreen = item(m.windowSize, "fullScreen", tr("全画面表示(&F)"));
    m.fullScreen->setCheckable(true);
    m.fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    m.fullScreen->setShortcutContext(Qt::WindowShortcut);
    addAction(m.fullScreen);  // F11 works with the menus closed

    m.help = submenu(this, "helpMenu", tr("ﾍﾙﾌﾟ(&H)"));
    bar->addMenu(m.help);
    m.readme = item(m.help, "readme", tr("Readmeを読む(&R)"));
    m.helpSeparator = m.help->addSeparator();
    m.helpSeparator->setObjectName(QStringLiteral("helpSeparator"));
    m.about = item(m.help, "about", tr("ﾊﾞｰｼﾞｮﾝ情報(&A)"));

    // Created after the bar, so it is freed after the bar.
    bar->setStyle(new MenuBarStyle(
        [this] { return rules_.state().typingArmed == 1 || rules_.state().hittingArmed == 1; }, this));
    // Keys held as a menu opens belong to it, whatever the menu does with them.
    for (QMenu* menu : {m.game, m.typingGame, m.hittingGame, m.settings, m.windowSize, m.help})
        connect(menu, &QMenu::aboutToShow, this, [this] { pressedKeys_.clear(); });
    // The screen may have changed since: which factors fit is asked as the menu opens.
    connect(m.windowSize, &QMenu::aboutToShow, this, [this] { updateWindowSizeItems(); });

    connectItem(m.titleScreen, &GameRules::showTitleScreen);
    connectItem(m.armTypingGame, &GameRules::armTypingGame);
    connectItem(m.resetTypingRecord, &GameRules::resetTypingRecord);
    connectItem(m.armHittingGame, &GameRules::armHittingGame);
    connectItem(m.resetHittingRecord, &GameRules::resetHittingRecord);
    connectItem(m.soundEffects, &MainWindow::switchSoundEffects);
    connectItem(m.readme, &MainWindow::showReadme);
    connectItem(m.about, &MainWindow::showAboutBox);
    connectItem(m.results, &MainWindow::showResults);
    for (int z = 1; z <= kMenuZooms; ++z)
        connect(m.zooms[z - 1], &QAction::triggered, this, [this, z] {
            client_->setFocus(Qt::OtherFocusReason);
            application().guard([&] { chooseZoom(z); });
        });
    connectItem(m.fullScreen, &MainWindow::switchFullScreen);
}

void MainWindow::connectItem(QAction* item, void (MainWindow::*handler)())
{
    connect(item, &QAction::triggered, this, [this, handler] {
        // A command chosen with the keyboard leaves the menu bar holding the focus, where
        // letters would open menus: the game's keys go back to the window.
        client_->setFocus(Qt::OtherFocusReason);
        application().guard([&] { (this->*handler)(); });
    });
}

void MainWindow::connectItem(QAction* item, void (GameRules::*rule)())
{
    connect(item, &QAction::triggered, this, [this, rule] {
        client_->setFocus(Qt::OtherFocusReason);
        application().guard([&] { (rules_.*rule)(); });
    });
}

QString MainWindow::countdownLine() const { return countdownLine_->text(); }

IntervalTimer* MainWindow::countdown(GameKind game) const
{
    return game == GameKind::Typing ? typingCountdown_ : hittingCountdown_;
}

// ---- The game's host ------------------------------------------------------------------------

// The one way to play a sound effect; nothing at all while the sound switch is off.
void MainWindow::playSound(const QString& name)
{
    if (!menu_.soundEffects->isChecked()) return;
    sounds_.play(name);
}

void MainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }
void MainWindow::showPrompt(bool shown) { promptLabel_->setVisible(shown); }
void MainWindow::showTitleText(bool shown) { titleLabel_->setVisible(shown); }
void MainWindow::writeCountdownLine(const QString& line) { countdownLine_->write(line); }

void MainWindow::repaintNow()
{
    countdownLine_->erase();
    // The strip above the playfield is all that a repaint of the window changes: the line goes,
    // the labels stay, and the playfield shows again the picture it shows already.
    const int zoom = shownZoom();
    client_->repaint(0, 0, kClientWidth * zoom, kStripHeight * zoom);
}

void MainWindow::enableRecordResets(bool enabled)
{
    menu_.resetTypingRecord->setEnabled(enabled);
    menu_.resetHittingRecord->setEnabled(enabled);
}

bool MainWindow::playfieldReady() { return surface_->isReady(); }

void MainWindow::clearPlayfield() { surface_->fill(0); }
void MainWindow::presentPlayfield() { surface_->present(rules_.playfield().drawnScene()); }
void MainWindow::setFrameTimerEnabled(bool enabled) { frameTimer_->setEnabled(enabled); }
void MainWindow::setCountdownEnabled(GameKind game, bool enabled) { countdown(game)->setEnabled(enabled); }
bool MainWindow::countdownEnabled(GameKind game) const { return countdown(game)->isEnabled(); }

bool MainWindow::confirm(const QString& text, const QString& caption)
{
    return application().modalUi().confirm(text, caption);
}

// Only handed over: the writer's thread stores it, so the frames never wait for the disk.
void MainWindow::recordFinishedGame(const GameRecord& record) { historyWriter().submit(record); }

ResultsWindow* MainWindow::resultsWindow() const { return resultsWindow_; }

HistoryWriter& MainWindow::historyWriter()
{
    if (!historyWriter_) historyWriter_ = std::make_unique<HistoryWriter>(kHistoryFile);
    return *historyWriter_;
}

// ---- The keys -------------------------------------------------------------------------------

// The window's keys are the game's while it is the active window and no menu, no navigation of
// the menu bar and no modal box has the keyboard.
bool MainWindow::keyboardIsTheGames() const
{
    return isActiveWindow() && !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
           QApplication::focusWidget() != menuBar();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultsWindow_ && event->type() == QEvent::Hide && !event->spontaneous())
        application().guard([this] { keepResultsGeometry(); });
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: hearKey(*static_cast<QKeyEvent*>(event)); break;
        // Keys held as the window loses the keyboard are never judged, even if their releases
        // come back to it.
        case QEvent::FocusOut: pressedKeys_.clear(); break;
        default: break;
        }
    }
    return MainWindowBase::eventFilter(watched, event);
}

// A key is judged on its release, once, and only when the game had the keyboard for both its
// press and its release: a menu's access key, Esc closing a menu, a key pressed in a dialog or
// in another window is not the player's move.
void MainWindow::hearKey(const QKeyEvent& event)
{
    if (event.isAutoRepeat()) return;
    const quint32 scanCode = event.nativeScanCode();
    if (event.type() == QEvent::KeyPress) {
        if (keyboardIsTheGames()) pressedKeys_.insert(
                scanCode, keyCodes_.read(event.key(), scanCode, currentLetterScript(event.nativeModifiers())));
        return;
    }
    const auto pressed = pressedKeys_.constFind(scanCode);
    if (pressed == pressedKeys_.cend()) return;
    const uint16_t key = *pressed;
    pressedKeys_.erase(pressed);
    if (!keyboardIsTheGames()) return;
    bool showsChange = false;
    application().guard([&] { showsChange = rules_.judgeKey(key); });
    // The frame that shows the key runs now, not at the next tick of the frame grid.
    if (showsChange) frameTimer_->runNextFrameNow();
}

// ---- The window's size ----------------------------------------------------------------------

void MainWindow::layOutClient(int zoom)
{
    client_->setFixedSize(clientSizeAtOne() * zoom);
    for (QLabel* label : {promptLabel_, titleLabel_}) {
        static_cast<StripLabel*>(label)->setZoom(zoom);
        label->adjustSize();
    }
    promptLabel_->move(48 * zoom, 8 * zoom);
    titleLabel_->move(92 * zoom, 8 * zoom);
    countdownLine_->setZoom(zoom);
    surface_->setZoom(zoom);
    surface_->move(0, kStripHeight * zoom);
    // Laid out at once, the window's size and the centring included.
    if (QLayout* centring = centralWidget()->layout()) centring->activate();
    if (layout()) layout()->activate();
}

int MainWindow::shownZoom() const { return surface_->zoom(); }

QSize MainWindow::chromeSize() const
{
    QMargins frame = frameMarginsOf(*this);
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) frame = QMargins();
    return {frame.left() + frame.right(), menuBar()->sizeHint().height() + frame.top() + frame.bottom()};
}

void MainWindow::updateWindowSizeItems()
{
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize();
    for (int z = 1; z <= kMenuZooms; ++z) {
        QAction* item = menu_.zooms[z - 1];
        item->setEnabled(z == zoom_ || zoomFits(clientSizeAtOne(), z, chromeSize(), available));
        item->setChecked(z == zoom_);
    }
    menu_.fullScreen->setChecked(fullScreen_);
}

void MainWindow::setZoom(int zoom)
{
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize();
    if (zoom >= 1 && zoom <= kMenuZooms &&
        (zoom == zoom_ || zoomFits(clientSizeAtOne(), zoom, chromeSize(), available))) {
        zoom_ = zoom;
        if (!fullScreen_) {
            layOutClient(zoom);
            // Grown at its top-left corner, the window may reach past the screen: it moves to the
            // nearest place where it shows whole.
            if (screen() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
                const QRect outer(pos(), size().grownBy(frameMarginsOf(*this)));
                const QPoint whole = nearestWholePosition(outer, screen()->availableGeometry());
                if (whole != pos()) move(whole);
            }
        }
    }
    updateWindowSizeItems();
}

void MainWindow::chooseZoom(int zoom)
{
    if (fullScreen_) setFullScreen(false);
    setZoom(zoom);
    // Chosen, it is kept, also when it is the first start's: a chosen factor always wins.
    if (zoom_ == zoom) storeZoom(zoom);
}

void MainWindow::setFullScreen(bool on)
{
    if (on != fullScreen_) {
        fullScreen_ = on;
        if (on) {
            windowedPosition_ = pos();
            windowedClient_ = geometry().topLeft();
            // The client at the largest factor that fits below the menu bar, centred on black.
            layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            const QSize screenSize = screen() ? screen()->geometry().size() : size();
            const QSize room(screenSize.width(), screenSize.height() - menuBar()->sizeHint().height());
            layOutClient(largestZoomWithin(clientSizeAtOne(), room, DrawingSurface::kMaxZoom));
            setMinimumSize(0, 0);
            // A window manager refuses full screen to a window of fixed size: the window has
            // told it that it is resizable now, and asks once that has reached it.
            if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (fullScreen_) showFullScreen();
        } else {
            layOutClient(zoom_);
            if (isVisible())
                showNormal();
            else
                setWindowState(windowState() & ~Qt::WindowFullScreen);
            layout()->setSizeConstraint(QLayout::SetFixedSize);
            layout()->activate();
            setFixedSize(sizeHint());
            // Back where it was. A window manager frames it again only later, and may first put
            // it where the full screen was: once framed, its frame goes where it was.
            if (isVisible()) {
                windowHandle()->setPosition(windowedClient_);
                returningFrame_ = true;
            } else {
                move(windowedPosition_);
            }
        }
    }
    updateWindowSizeItems();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = MainWindowBase::event(event);
    if (returningFrame_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !(windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized | Qt::WindowMaximized))) {
        // The client's place, which the frame's follows whatever the manager reports of it.
        const QMargins frame = frameMarginsOf(*this);
        if (frame.left() >= 0 && frame.top() >= 0 && !frame.isNull()) {
            returningFrame_ = false;
            if (geometry().topLeft() != windowedClient_) windowHandle()->setPosition(windowedClient_);
        }
    }
    return handled;
}

void MainWindow::switchFullScreen()
{
    // The click has flipped the check mark already; F11 as well.
    setFullScreen(!fullScreen_);
}

// ---- The window's own commands --------------------------------------------------------------

// The click itself has flipped the check mark (the item is checkable).
void MainWindow::switchSoundEffects()
{
    if (!menu_.soundEffects->isChecked()) {
        soundDevice_.stop();
        return;
    }
    if (!soundDevice_.isStarted()) {
        try {
            soundDevice_.start();
        } catch (...) {
            menu_.soundEffects->setChecked(false);
        }
    }
}

void MainWindow::showReadme()
{
    playSound(QStringLiteral("Push"));
    const auto dialog = std::make_unique<ReadmeDialog>(this);  // freed whatever happens
    application().modalUi().execDialog(*dialog);
}

void MainWindow::showAboutBox()
{
    playSound(QStringLiteral("Push"));
    const auto dialog = std::make_unique<AboutBox>(this);
    application().modalUi().execDialog(*dialog);
}

// The size the results window had when it last closed (at first its own), within the screen.
void MainWindow::fitResultsWindow()
{
    resultsStored_ = readResultsGeometry();
    const QScreen* on = screen();
    if (!on) return;
    QMargins frame = frameMarginsOf(*this);
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) frame = QMargins();
    const QSize wanted = resultsStored_ ? resultsStored_->size() : resultsWindow_->size();
    const QSize fitted = clientSizeWithin(wanted, frame, on->availableGeometry().size());
    resultsWindow_->setMinimumSize(resultsWindow_->minimumSize().boundedTo(fitted));
    resultsWindow_->resize(fitted);
}

// Where it last closed, if that is on a screen; else beside the main window, to its right or,
// where that does not fit, to its left; whole on the main window's screen either way.
QPoint MainWindow::resultsPlace(const QSize& outer) const
{
    QList<QRect> areas;
    for (const QScreen* each : QGuiApplication::screens()) areas << each->availableGeometry();
    if (resultsStored_ && meetsAnyArea(QRect(resultsStored_->topLeft(), outer), areas)) {
        for (const QScreen* each : QGuiApplication::screens())
            if (each->availableGeometry().intersects(QRect(resultsStored_->topLeft(), outer)))
                return nearestWholePosition(QRect(resultsStored_->topLeft(), outer), each->availableGeometry());
    }
    const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(), outer);
    const QRect main = frameGeometry();
    constexpr int kGap = 8;
    QPoint place(main.right() + 1 + kGap, main.top());
    if (place.x() + outer.width() > area.right() + 1 && main.left() - kGap - outer.width() >= area.left())
        place.setX(main.left() - kGap - outer.width());
    return nearestWholePosition(QRect(place, outer), area);
}

void MainWindow::keepResultsGeometry()
{
    if (!resultsWindow_ || (resultsWindow_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
    storeResultsGeometry(QRect(resultsWindow_->frameGeometry().topLeft(), resultsWindow_->size()));
}

// Modeless: the game goes on beside it. Made at the first look, read again at each.
void MainWindow::showResults()
{
    playSound(QStringLiteral("Push"));
    if (!resultsWindow_) {
        resultsWindow_ = new ResultsWindow(kHistoryFile, &historyWriter(), this);
        // Its size and place are kept as it closes (eventFilter).
        resultsWindow_->installEventFilter(this);
        placeByFrame(*resultsWindow_, [this](const QSize& outer) { return resultsPlace(outer); });
    }
    if (resultsWindow_->isVisible()) {
        resultsWindow_->refresh();
        resultsWindow_->raise();
    } else {
        fitResultsWindow();
        resultsWindow_->show();
    }
    resultsWindow_->activateWindow();
}

}  // namespace vantorel
