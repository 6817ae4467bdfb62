// The main form: the window, its components, the game state and every game handler.
#pragma once

#include "game/BestRecords.h"
#include "game/KeyCodes.h"
#include "sound/SoundDevice.h"
#include "pictures/PictureList.h"
#include "platform/MainWindowBase.h"
#include "sprite/Sprite.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <QHash>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;

namespace vantorel {

class TDXDraw;
class TDXTimer;
class TKSavePosIni;
class TTimer;
class CountdownLine;

// A fixed-size array indexed from 1, as the game numbers its columns and letters.
template <typename T, int N> class OneBased {
public:
    T& operator[](int k) { assert(k >= 1 && k <= N); return items_[static_cast<size_t>(k - 1)]; }
    const T& operator[](int k) const { assert(k >= 1 && k <= N); return items_[static_cast<size_t>(k - 1)]; }
    static constexpr int size() { return N; }
    void fill(const T& value) { items_.fill(value); }

private:
    std::array<T, N> items_{};
};

class TForm1 final : public TDXForm {
    Q_OBJECT
public:
    // Builds the window hidden from its layout, starts the sound device, restores the stored
    // placement, starts the frame timer, then runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Components of the window.
    QLabel* Label1;
    QLabel* Label2;
    TDXDraw* DXDraw1;
    TDXImageList DXImageList1;
    TDXSpriteEngine DXSpriteEngine1;
    TDXTimer* DXTimer1;
    TTimer* Timer1;
    TTimer* Timer2;
    TDXSound DXSound1;
    TDXWaveList DXWaveList1;
    TKSavePosIni* KSavePosIni1;

    // MainMenu1: submenus and items, named as in the stored layout.
    QMenu* G1;
    QAction* T1;
    QMenu* U2;
    QAction* U1;
    QAction* I1;
    QMenu* A2;
    QAction* A1;
    QAction* I2;
    QMenu* S1;
    QAction* OptionSound;
    QMenu* Help1;
    QAction* ReadmeR1;
    QAction* N1;
    QAction* About1;

    // Handlers, each run through the default error report by whatever fires it.
    void FormCreate();
    void DXTimer1Timer(int lagCount);
    void U1Click();
    void A1Click();
    void Timer1Timer();
    void Timer2Timer();
    void T1Click();
    void FormKeyUp(uint16_t key);
    void I1Click();
    void I2Click();
    void OptionSoundClick();
    void ReadmeR1Click();
    void About1Click();

    // The one way to play a sound effect; nothing at all while OptionSound is unchecked.
    void PlaySound(const QString& name, bool wait);

    void ReadBestRecords();
    // Stores the record of one game; the other game's field takes the value the file holds.
    void WriteBestRecords(BestGame game);

    // Game state.
    OneBased<uint8_t, 26> Letters;
    OneBased<uint8_t, 9> ColumnLetter;
    OneBased<uint8_t, 9> ColumnFalling;
    OneBased<uint8_t, 9> ColumnHit;
    int32_t TypeBest = 0;
    int32_t HitBest = 0;
    int32_t TypeSecondsLeft = 60;
    int32_t HitSecondsLeft = 60;
    int32_t Score = 0;
    uint8_t TamaToRight = 1;
    uint8_t TypeArmed = 0;
    uint8_t HitArmed = 0;

    // The countdown line now written on the strip ("" when none).
    QString countdownLine() const;
    // Called with the name each time PlaySound passes the sound switch (the driver prints it);
    // static, so it sees the title sound of FormCreate too.
    static inline std::function<void(const QString&)> onPlaySound;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void connectItem(QAction* item, void (TForm1::*handler)());
    // Steps shared by both games.
    void arm(uint8_t TForm1::*armedFlag);
    void startGame(TTimer* countdown, bool withBall);
    void countdownTick(int32_t& secondsLeft, int32_t& best, uint8_t& armed, TTimer* countdown,
                       const QString& unit);
    void resetRecord(int32_t TForm1::*best, int32_t value);
    void repaintNow();
    void manualFrame();
    void newBanner(const QString& picture);
    void setCaptionForBest(int32_t best, const QString& unit);
    // The key path: presses and releases the window hears, paired by scan code.
    void hearKey(const QKeyEvent& event);
    bool keyboardIsTheGames() const;

    CountdownLine* countdownLine_;
    KeyCodeReader keyCodes_;
    // The game's key presses by scan code, with the code read at the press, so a release
    // reports the key that was pressed.
    QHash<quint32, uint16_t> pressedKeys_;
};

// The one main form; the sprites reach the game state through it.
extern TForm1* Form1;

} // namespace vantorel
