// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout, menu, the key path, the sound switch, the help dialogs and the game's
// host. Its size (factors, full screen) is in MainWindowSize.cpp, the results window's opening,
// size and place in MainWindowResults.cpp.
#include "ui/MainWindow.h"

#include "history/HistoryWriter.h"
#include "pictures/ProgramIcon.h"
#include "placement/PlacementStore.h"
#include "placement/WindowSettings.h"
#include "platform/Application.h"
#include "platform/FramePlacement.h"
#include "platform/GameClock.h"
#include "platform/IntervalTimer.h"
#include "platform/KeyboardLayout.h"
#include "platform/ModalUi.h"
#include "platform/ScreenFit.h"
#include "results/ResultsFigures.h"
#include "results/ResultsReading.h"
#include "results/ResultsWindow.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/AboutBox.h"
#include "ui/ClientLook.h"
#include "ui/CountdownLine.h"
#include "ui/MenuBarStyle.h"
#include "ui/ReadmeDialog.h"
#include "ui/StripLabel.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace vantorel {

namespace {
const QPoint kStartPosition(390, 130);
}  // namespace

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
    // The pictures' drawable copies and the sprites' target come with the surface's start.
    surface_->onStarted.push_back([this] { rules_.pictures().makeDrawableCopies(); });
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
    zoom_ = startZoom();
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
    m.armPracticeGame = item(m.game, "armPracticeGame", tr("苦手練習(&P)"));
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
    bar->setStyle(
        new MenuBarStyle([this] { return rules_.state().typingArmed == 1 || rules_.state().hittingArmed == 1; }, this));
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
    connectItem(m.armPracticeGame, &GameRules::armPracticeGame);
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
    // The practice game runs on the typing game's countdown.
    return game == GameKind::Hitting ? hittingCountdown_ : typingCountdown_;
}

// ---- The game's host ------------------------------------------------------------------------

// The one way to play a sound effect; nothing at all while the sound switch is off.
void MainWindow::playSound(const QString& name)
{
    if (!menu_.soundEffects->isChecked()) return;
    sounds_.play(name);
}

void MainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }
void MainWindow::showPrompt(bool shown)
{
    if (shown) setPromptText(tr("スペースを押すと始まります"));
    promptLabel_->setVisible(shown);
}

void MainWindow::setPromptText(const QString& text)
{
    if (promptLabel_->text() == text) return;
    promptLabel_->setText(text);
    promptLabel_->adjustSize();
}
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

// The practice game's weights: read on a thread of their own, handed to the rules here.
// A read asked for while one runs is made after it: the weights of the last arming come last,
// and the rules keep only the first weights that come for the arming in force.
void MainWindow::askForLetterWeights(int arming)
{
    if (!practiceReading_)
        practiceReading_ = std::make_unique<ResultsReading>(kHistoryFile, this, [this](const HistorySummary& summary) {
            application().guard([&] { rules_.takeLetterWeights(weightsArming_, practiceWeightsOf(summary)); });
        });
    weightsArming_ = arming;
    HistoryReader::Request request;
    request.typingLettersOnly = true;
    request.now = wallClockNow();
    practiceReading_->ask(request);
}

void MainWindow::waitForLetterWeights()
{
    if (practiceReading_) practiceReading_->waitUntilRead();
}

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
        if (keyboardIsTheGames())
            pressedKeys_.insert(scanCode,
                                keyCodes_.read(event.key(), scanCode, currentLetterScript(event.nativeModifiers())));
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

}  // namespace vantorel
