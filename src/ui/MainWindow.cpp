// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout, menu, the key path, the sound switch, the help dialogs and the game's host.
#include "ui/MainWindow.h"

#include "history/HistoryWriter.h"
#include "pictures/ProgramIcon.h"
#include "placement/PlacementStore.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/IntervalTimer.h"
#include "platform/ModalUi.h"
#include "results/ResultsWindow.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/AboutBox.h"
#include "ui/ReadmeDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QWindow>
#include <algorithm>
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

void makeOpaque(QLabel* label, const QColor& text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// The desktop's style for the menu bar, but while a game runs the bar never takes the keyboard
// by itself: a lone Alt, or Esc out of a menu, would leave it holding the next letters, which
// then open menus instead of scoring. Access keys with Alt held still open the menus, and on the
// title screen or with a game armed the bar behaves as the desktop's always does.
class MenuBarStyle final : public QProxyStyle {
public:
    // A game runs while its countdown timer is enabled. The timers are watched through guarded
    // pointers: the bar outlives them as the window is taken down.
    MenuBarStyle(IntervalTimer* typingCountdown, IntervalTimer* hittingCountdown, QObject* owner)
        : QProxyStyle(QApplication::style()->name()), countdowns_{typingCountdown, hittingCountdown}
    {
        setParent(owner);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation && gameRunning()) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    bool gameRunning() const
    {
        return std::any_of(std::begin(countdowns_), std::end(countdowns_),
                           [](const QPointer<IntervalTimer>& timer) { return timer && timer->isEnabled(); });
    }
    QPointer<IntervalTimer> countdowns_[2];
};
}  // namespace

// The countdown line, written straight onto the strip above the labels. It stays until the
// game repaints the window; an ordinary expose paints it again.
class CountdownLine final : public QWidget {
public:
    explicit CountdownLine(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, kClientWidth, kStripHeight);
        setFont(windowFont());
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
        QPainter painter(this);
        painter.setFont(font());
        const QFontMetrics metrics(font());
        // Opaque text, on the window's background, its top-left corner at (65, 8).
        const QRect box(65, 8, metrics.horizontalAdvance(text_), metrics.height());
        painter.fillRect(box, Qt::black);
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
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
    auto* client = new QWidget(this);
    client->setFont(windowFont());
    client->setFocusPolicy(Qt::StrongFocus);
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    client->setPalette(black);
    setCentralWidget(client);

    promptLabel_ = new QLabel(QStringLiteral("スペースを押すと始まります"), client);
    promptLabel_->setObjectName(QStringLiteral("promptLabel"));
    promptLabel_->setFont(windowFont());
    makeOpaque(promptLabel_, QColor(255, 0, 0));
    promptLabel_->move(48, 8);
    promptLabel_->adjustSize();
    promptLabel_->hide();

    titleLabel_ = new QLabel(QStringLiteral("タッチタイピングゲーム"), client);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont(QString::fromUtf8(kDefaultJapaneseFace));
    titleFont.setPixelSize(19);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleLabel_->setFont(titleFont);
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
    move(kStartPosition);

    sounds_.setDevice(&soundDevice_);
    sounds_.loadStoredSounds();
    // The device starts by itself while the window is created; without one the game is silent.
    try {
        soundDevice_.start();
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
    m.game = submenu(this, "gameMenu", QStringLiteral("ｹﾞｰﾑ(&G)"));
    bar->addMenu(m.game);
    m.titleScreen = item(m.game, "titleScreen", QStringLiteral("タイトル画面(&T)"));
    m.typingGame = submenu(m.game, "typingGameMenu", QStringLiteral("どれだけ打てるかな(&U)"));
    m.game->addMenu(m.typingGame);
    m.armTypingGame = item(m.typingGame, "armTypingGame", QStringLiteral("ｹﾞｰﾑｽﾀｰﾄ(&S)"));
    m.resetTypingRecord = item(m.typingGame, "resetTypingRecord", QStringLiteral("最高記録初期化(&I)"));
    m.hittingGame = submenu(m.game, "hittingGameMenu", QStringLiteral("どれだけ当てられるかな(&A)"));
    m.game->addMenu(m.hittingGame);
    m.armHittingGame = item(m.hittingGame, "armHittingGame", QStringLiteral("ｹﾞｰﾑｽﾀｰﾄ(&S)"));
    m.resetHittingRecord = item(m.hittingGame, "resetHittingRecord", QStringLiteral("最高記録初期化(&I)"));
    m.gameSeparator = m.game->addSeparator();
    m.gameSeparator->setObjectName(QStringLiteral("gameSeparator"));
    m.results = item(m.game, "results", QStringLiteral("成績(&R)…"));

    m.settings = submenu(this, "settingsMenu", QStringLiteral("設定(&S)"));
    bar->addMenu(m.settings);
    m.soundEffects = item(m.settings, "soundEffects", QStringLiteral("効果音を鳴らす"));
    m.soundEffects->setCheckable(true);
    m.soundEffects->setChecked(true);

    m.help = submenu(this, "helpMenu", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    bar->addMenu(m.help);
    m.readme = item(m.help, "readme", QStringLiteral("Readmeを読む(&R)"));
    m.helpSeparator = m.help->addSeparator();
    m.helpSeparator->setObjectName(QStringLiteral("helpSeparator"));
    m.about = item(m.help, "about", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"));

    // Created after the bar, so it is freed after the bar.
    bar->setStyle(new MenuBarStyle(typingCountdown_, hittingCountdown_, this));
    // Keys held as a menu opens belong to it, whatever the menu does with them.
    for (QMenu* menu : {m.game, m.typingGame, m.hittingGame, m.settings, m.help})
        connect(menu, &QMenu::aboutToShow, this, [this] { pressedKeys_.clear(); });

    connectItem(m.titleScreen, &GameRules::showTitleScreen);
    connectItem(m.armTypingGame, &GameRules::armTypingGame);
    connectItem(m.resetTypingRecord, &GameRules::resetTypingRecord);
    connectItem(m.armHittingGame, &GameRules::armHittingGame);
    connectItem(m.resetHittingRecord, &GameRules::resetHittingRecord);
    connectItem(m.soundEffects, &MainWindow::switchSoundEffects);
    connectItem(m.readme, &MainWindow::showReadme);
    connectItem(m.about, &MainWindow::showAboutBox);
    connectItem(m.results, &MainWindow::showResults);
}

void MainWindow::connectItem(QAction* item, void (MainWindow::*handler)())
{
    connect(item, &QAction::triggered, this, [this, handler] {
        // A command chosen with the keyboard leaves the menu bar holding the focus, where
        // letters would open menus: the game's keys go back to the window.
        centralWidget()->setFocus(Qt::OtherFocusReason);
        application().guard([&] { (this->*handler)(); });
    });
}

void MainWindow::connectItem(QAction* item, void (GameRules::*rule)())
{
    connect(item, &QAction::triggered, this, [this, rule] {
        centralWidget()->setFocus(Qt::OtherFocusReason);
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
    centralWidget()->repaint(0, 0, kClientWidth, kStripHeight);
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
        if (keyboardIsTheGames()) pressedKeys_.insert(scanCode, keyCodes_.read(event.key(), scanCode));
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

// Modeless: the game goes on beside it. Made at the first look, read again at each.
void MainWindow::showResults()
{
    playSound(QStringLiteral("Push"));
    if (!resultsWindow_) resultsWindow_ = new ResultsWindow(kHistoryFile, &historyWriter(), this);
    if (resultsWindow_->isVisible()) {
        resultsWindow_->refresh();
        resultsWindow_->raise();
    } else {
        resultsWindow_->show();
    }
    resultsWindow_->activateWindow();
}

}  // namespace vantorel
