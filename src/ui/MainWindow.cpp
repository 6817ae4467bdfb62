// The main form: layout, menu, game flow, key judging, best records and sound switch.
#include "ui/MainWindow.h"

#include "ui/AboutBox.h"
#include "ui/ReadmeDialog.h"
#include "game/BestRecords.h"
#include "game/KeyCodes.h"
#include "game/Sprites.h"
#include "pictures/ProgramIcon.h"
#include "placement/PlacementStore.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/ModalUi.h"
#include "platform/IntervalTimer.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"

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
#include <exception>
#include <iterator>
#include <memory>

namespace vantorel {

TForm1* Form1 = nullptr;

namespace {
constexpr int kClientWidth = 288;
constexpr int kClientHeight = 130;
constexpr int kStripHeight = 32;
const QPoint kStartPosition(390, 130);

const QString kTypeUnitCaption = QStringLiteral("ﾀｲﾌﾟ");
const QString kHitUnitCaption = QStringLiteral("当てた");
const QString kTypeUnitLine = QStringLiteral(" タイプ");
const QString kHitUnitLine = QStringLiteral(" 当てた");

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
    MenuBarStyle(TTimer* typingCountdown, TTimer* hittingCountdown, QObject* owner)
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
                           [](const QPointer<TTimer>& timer) { return timer && timer->Enabled(); });
    }
    QPointer<TTimer> countdowns_[2];
};
} // namespace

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

TForm1::TForm1(QWidget* parent) : TDXForm(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantorel"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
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

    Label1 = new QLabel(QStringLiteral("スペースを押すと始まります"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(windowFont());
    makeOpaque(Label1, QColor(255, 0, 0));
    Label1->move(48, 8);
    Label1->adjustSize();
    Label1->hide();

    Label2 = new QLabel(QStringLiteral("タッチタイピングゲーム"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont label2Font(QString::fromUtf8(kDefaultJapaneseFace));
    label2Font.setPixelSize(19);
    label2Font.setBold(true);
    label2Font.setItalic(true);
    Label2->setFont(label2Font);
    makeOpaque(Label2, QColor(255, 255, 0));
    Label2->move(92, 8);
    Label2->adjustSize();

    countdownLine_ = new CountdownLine(client);
    countdownLine_->raise();

    DXDraw1 = new TDXDraw(client);
    DXDraw1->setObjectName(QStringLiteral("DXDraw1"));
    DXDraw1->move(0, kStripHeight);

    DXImageList1.setDXDraw(DXDraw1);
    DXImageList1.loadStoredPictures();
    DXSpriteEngine1.setDXDraw(DXDraw1);

    DXTimer1 = new TDXTimer(this);
    DXTimer1->setObjectName(QStringLiteral("DXTimer1"));
    DXTimer1->setInterval(0);
    DXTimer1->ActiveOnly = false;
    DXTimer1->OnTimer = [this](int lagCount) { DXTimer1Timer(lagCount); };

    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer2 = new TTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    Timer2->OnTimer = [this] { Timer2Timer(); };

    buildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    move(kStartPosition);

    DXWaveList1.setDXSound(&DXSound1);
    DXWaveList1.loadStoredSounds();
    // The device starts by itself while the window is created; without one the game is silent.
    try {
        DXSound1.StartSound();
    } catch (...) {
    }
    DXSound1.followApplicationFocus();

    // The window's key events, whichever child has the focus, pass the key path of eventFilter.
    create();
    windowHandle()->installEventFilter(this);

    // After loading: the stored placement is restored while the window is still hidden,
    // then the frame timer starts running.
    KSavePosIni1 = new TKSavePosIni(this);
    KSavePosIni1->setObjectName(QStringLiteral("KSavePosIni1"));
    KSavePosIni1->Loaded();
    DXTimer1->setEnabled(true);

    Application.guard([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    destroyWindowHandle();
    DXTimer1->setEnabled(false);
    DXSpriteEngine1.Engine()->RemoveAll();
    DXSound1.StopSound();
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false);

    auto submenu = [](QWidget* owner, const char* name, const QString& caption) {
        auto* menu = new QMenu(caption, owner);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    G1 = submenu(this, "G1", QStringLiteral("ｹﾞｰﾑ(&G)"));
    bar->addMenu(G1);
    T1 = item(G1, "T1", QStringLiteral("タイトル画面(&T)"));
    U2 = submenu(G1, "U2", QStringLiteral("どれだけ打てるかな(&U)"));
    G1->addMenu(U2);
    U1 = item(U2, "U1", QStringLiteral("ｹﾞｰﾑｽﾀｰﾄ(&S)"));
    I1 = item(U2, "I1", QStringLiteral("最高記録初期化(&I)"));
    A2 = submenu(G1, "A2", QStringLiteral("どれだけ当てられるかな(&A)"));
    G1->addMenu(A2);
    A1 = item(A2, "A1", QStringLiteral("ｹﾞｰﾑｽﾀｰﾄ(&S)"));
    I2 = item(A2, "I2", QStringLiteral("最高記録初期化(&I)"));

    S1 = submenu(this, "S1", QStringLiteral("設定(&S)"));
    bar->addMenu(S1);
    OptionSound = item(S1, "OptionSound", QStringLiteral("効果音を鳴らす"));
    OptionSound->setCheckable(true);
    OptionSound->setChecked(true);

    Help1 = submenu(this, "Help1", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    bar->addMenu(Help1);
    ReadmeR1 = item(Help1, "ReadmeR1", QStringLiteral("Readmeを読む(&R)"));
    N1 = Help1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    About1 = item(Help1, "About1", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"));

    // Created after the bar, so it is freed after the bar.
    bar->setStyle(new MenuBarStyle(Timer1, Timer2, this));
    // Keys held as a menu opens belong to it, whatever the menu does with them.
    for (QMenu* menu : {G1, U2, A2, S1, Help1})
        connect(menu, &QMenu::aboutToShow, this, [this] { pressedKeys_.clear(); });

    connectItem(T1, &TForm1::T1Click);
    connectItem(U1, &TForm1::U1Click);
    connectItem(I1, &TForm1::I1Click);
    connectItem(A1, &TForm1::A1Click);
    connectItem(I2, &TForm1::I2Click);
    connectItem(OptionSound, &TForm1::OptionSoundClick);
    connectItem(ReadmeR1, &TForm1::ReadmeR1Click);
    connectItem(About1, &TForm1::About1Click);
}

void TForm1::connectItem(QAction* item, void (TForm1::*handler)())
{
    connect(item, &QAction::triggered, this, [this, handler] {
        // A command chosen with the keyboard leaves the menu bar holding the focus, where
        // letters would open menus: the game's keys go back to the window.
        centralWidget()->setFocus(Qt::OtherFocusReason);
        Application.guard([&] { (this->*handler)(); });
    });
}

// ---- Start-up ---------------------------------------------------------------------------

void TForm1::FormCreate()
{
    // The palette step: the shared colour table goes to the drawing surface.
    DXImageList1.BuildColorTable();
    DXDraw1->ColorTable = DXImageList1.ColorTable;
    DXDraw1->DefaultColorTable = DXImageList1.ColorTable;
    DXDraw1->ApplyPalette();

    newBanner(QStringLiteral("Title"));
    PlaySound(QStringLiteral("Title"), false);

    TamaToRight = 1;
    TypeArmed = 0;
    HitArmed = 0;
    TypeSecondsLeft = 60;
    HitSecondsLeft = 60;
    Score = 0;
    ColumnFalling.fill(0);
    ColumnHit.fill(0);
    for (int k = 1; k <= 26; ++k) Letters[k] = static_cast<uint8_t>(64 + k);
}

// ---- Frames -------------------------------------------------------------------------------

void TForm1::DXTimer1Timer(int /*lagCount: motion is counted in frames*/)
{
    if (!DXDraw1->IsReady()) return;
    DXSpriteEngine1.StepAll(1);
    DXSpriteEngine1.SweepDead();
    DXDraw1->FillColor(0);
    DXSpriteEngine1.DrawAll();
    DXDraw1->Present();
}

void TForm1::manualFrame()
{
    DXSpriteEngine1.SweepDead();
    DXDraw1->FillColor(0);
    DXSpriteEngine1.DrawAll();
    DXDraw1->Present();
}

void TForm1::newBanner(const QString& picture)
{
    auto* banner = new TTitle(DXSpriteEngine1.Engine());  // owned by the engine root
    banner->PictureItem = DXImageList1.FindImage(picture);
    banner->X = 144.0;
    banner->Y = 49.0;
}

void TForm1::repaintNow()
{
    countdownLine_->erase();
    repaint();
}

QString TForm1::countdownLine() const { return countdownLine_->text(); }

// ---- Game flow ------------------------------------------------------------------------------

void TForm1::T1Click()
{
    DXSpriteEngine1.Engine()->RemoveAll();
    I1->setEnabled(true);
    I2->setEnabled(true);
    newBanner(QStringLiteral("Title"));
    PlaySound(QStringLiteral("Title"), false);
    setWindowTitle(QStringLiteral("Vantorel"));
    repaintNow();
    manualFrame();
    DXTimer1->setEnabled(true);
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    Score = 0;
    TypeSecondsLeft = 60;
    HitSecondsLeft = 60;
    Label1->hide();
    Label2->show();
    TypeArmed = 0;
    HitArmed = 0;
}

void TForm1::U1Click() { arm(&TForm1::TypeArmed); }
void TForm1::A1Click() { arm(&TForm1::HitArmed); }

void TForm1::setCaptionForBest(int32_t best, const QString& unit)
{
    setWindowTitle(QStringLiteral("Vantorel - 過去最高") + QString::number(best) + unit);
}

void TForm1::arm(uint8_t TForm1::*armedFlag)
{
    const bool typing = armedFlag == &TForm1::TypeArmed;
    PlaySound(QStringLiteral("Push"), false);
    I1->setEnabled(false);
    I2->setEnabled(false);
    ReadBestRecords();  // a failure ends the arming here
    if (typing)
        setCaptionForBest(TypeBest, kTypeUnitCaption);
    else
        setCaptionForBest(HitBest, kHitUnitCaption);
    repaintNow();
    DXSpriteEngine1.Engine()->RemoveAll();
    manualFrame();
    DXTimer1->setEnabled(false);
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    Score = 0;
    TypeSecondsLeft = 60;
    HitSecondsLeft = 60;
    TypeArmed = 0;
    HitArmed = 0;
    Label2->hide();
    Label1->show();
    this->*armedFlag = 1;
}

void TForm1::startGame(TTimer* countdown, bool withBall)
{
    PlaySound(QStringLiteral("Push"), false);
    repaintNow();
    Label1->hide();
    DXTimer1->setEnabled(true);
    countdown->setEnabled(true);
    // Each game starts with nine standing letters: no flag of the last game carries over.
    ColumnFalling.fill(0);
    ColumnHit.fill(0);
    TSpriteEngine* root = DXSpriteEngine1.Engine();
    // The engine root owns every sprite; creation order is step and collision order.
    new TType1(root);
    new TType2(root);
    new TType3(root);
    new TType4(root);
    new TType5(root);
    new TType6(root);
    new TType7(root);
    new TType8(root);
    new TType9(root);
    if (withBall) new TTama(root);
}

void TForm1::Timer1Timer() { countdownTick(TypeSecondsLeft, TypeBest, TypeArmed, Timer1, kTypeUnitLine); }
void TForm1::Timer2Timer() { countdownTick(HitSecondsLeft, HitBest, HitArmed, Timer2, kHitUnitLine); }

void TForm1::countdownTick(int32_t& secondsLeft, int32_t& best, uint8_t& armed, TTimer* countdown,
                           const QString& unit)
{
    repaintNow();
    countdownLine_->write(QStringLiteral("残り ") + QString::number(secondsLeft) + QStringLiteral(" 秒     ") +
                          QString::number(Score) + unit);
    secondsLeft -= 1;
    if (secondsLeft >= 0) return;

    DXSpriteEngine1.Engine()->RemoveAll();
    std::exception_ptr storeFailure;
    if (best >= Score) {
        PlaySound(QStringLiteral("Wrong"), false);
        newBanner(QStringLiteral("End"));
    } else {
        PlaySound(QStringLiteral("Best"), false);
        best = Score;
        // A failed store still ends the game; its error is reported once the game has ended.
        try {
            WriteBestRecords(&best == &TypeBest ? BestGame::Typing : BestGame::Hitting);
        } catch (...) {
            storeFailure = std::current_exception();
        }
        newBanner(QStringLiteral("New"));
    }
    countdown->setEnabled(false);
    Score = 0;
    secondsLeft = 60;
    armed = 0;
    if (storeFailure) std::rethrow_exception(storeFailure);
}

// ---- Key judging ----------------------------------------------------------------------------

void TForm1::FormKeyUp(uint16_t key)
{
    if (key == 32) {
        if (TypeArmed == 1 && !Timer1->Enabled()) {
            startGame(Timer1, false);
            return;
        }
        if (HitArmed == 1 && !Timer2->Enabled()) {
            startGame(Timer2, true);
            return;
        }
    }
    // Before Space nothing counts: an armed game always starts with the count 0.
    if ((TypeArmed == 1 && !Timer1->Enabled()) || (HitArmed == 1 && !Timer2->Enabled())) return;
    for (int c = 1; c <= 9; ++c) {
        if (key == static_cast<uint16_t>(ColumnLetter[c])) {
            PlaySound(QStringLiteral("Type"), false);
            // A letter counts once: typed again while it falls, it sounds and adds nothing.
            if (TypeArmed == 1 && ColumnFalling[c] != 1) Score += 1;
            ColumnFalling[c] = 1;
            return;
        }
    }
    if (TypeArmed == 1) {
        PlaySound(QStringLiteral("Lose"), false);
        Score -= 1;
    }
    if (HitArmed == 1) {
        PlaySound(QStringLiteral("Lose"), false);
        Score -= 1;
    }
}

// The window's keys are the game's while it is the active window and no menu, no navigation of
// the menu bar and no modal box has the keyboard.
bool TForm1::keyboardIsTheGames() const
{
    return isActiveWindow() && !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
           QApplication::focusWidget() != menuBar();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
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
    return TDXForm::eventFilter(watched, event);
}

// A key is judged on its release, once, and only when the game had the keyboard for both its
// press and its release: a menu's access key, Esc closing a menu, a key pressed in a dialog or
// in another window is not the player's move.
void TForm1::hearKey(const QKeyEvent& event)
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
    if (keyboardIsTheGames()) Application.guard([&] { FormKeyUp(key); });
}

// ---- Best records ---------------------------------------------------------------------------

void TForm1::ReadBestRecords() { readBestRecords(kBestRecordsFile, TypeBest, HitBest); }
void TForm1::WriteBestRecords(BestGame game) { writeBestRecords(kBestRecordsFile, game, TypeBest, HitBest); }

void TForm1::I1Click() { resetRecord(&TForm1::TypeBest, kTypeBestReset); }
void TForm1::I2Click() { resetRecord(&TForm1::HitBest, kHitBestReset); }

void TForm1::resetRecord(int32_t TForm1::*best, int32_t value)
{
    PlaySound(QStringLiteral("Push"), false);
    if (!Application.modalUi().confirm(QStringLiteral("本当に初期化しますか？"), QStringLiteral("確認"))) return;
    this->*best = value;
    // The store keeps the other game's record as the file holds it: until the first arming the
    // fields do not hold the stored values.
    WriteBestRecords(best == &TForm1::TypeBest ? BestGame::Typing : BestGame::Hitting);
}

// ---- Sound ----------------------------------------------------------------------------------

void TForm1::PlaySound(const QString& name, bool wait)
{
    if (!OptionSound->isChecked()) return;
    if (onPlaySound) onPlaySound(name);
    DXWaveList1.FindSound(name)->Play(wait);
}

// The click itself has flipped the check mark (the item is checkable).
void TForm1::OptionSoundClick()
{
    if (!OptionSound->isChecked()) {
        DXSound1.StopSound();
        return;
    }
    if (!DXSound1.Started()) {
        try {
            DXSound1.StartSound();
        } catch (...) {
            OptionSound->setChecked(false);
        }
    }
}

// ---- Help dialogs ---------------------------------------------------------------------------

void TForm1::ReadmeR1Click()
{
    PlaySound(QStringLiteral("Push"), false);
    const auto dialog = std::make_unique<TOKBottomDlg1>(this);  // freed whatever happens
    Application.modalUi().execDialog(*dialog, "TOKBottomDlg1");
}

void TForm1::About1Click()
{
    PlaySound(QStringLiteral("Push"), false);
    const auto dialog = std::make_unique<TAboutBox>(this);
    Application.modalUi().execDialog(*dialog, "TAboutBox");
}

} // namespace vantorel
