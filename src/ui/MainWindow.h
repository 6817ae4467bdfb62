// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout, menu, the keys for the game, and the host of the game rules.
#pragma once

#include "game/GameHost.h"
#include "game/GameRules.h"
#include "game/KeyCodes.h"
#include "platform/MainWindowBase.h"
#include "sound/SoundDevice.h"
#include "sound/SoundList.h"

#include <QHash>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;

namespace vantorel {

class CountdownLine;
class DrawingSurface;
class FrameTimer;
class HistoryWriter;
class IniPlacementStore;
class IntervalTimer;
class ResultsReading;
class ResultsWindow;

class MainWindow final : public MainWindowBase, public GameHost {
    Q_OBJECT
public:
    // Builds the window hidden, starts the sound device, restores the stored placement, starts
    // the frame timer, then starts the game up (the title screen).
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The menu bar: its menus and their items, in display order.
    struct Menu {
        QMenu* game;
        QAction* titleScreen;
        QMenu* typingGame;
        QAction* armTypingGame;
        QAction* resetTypingRecord;
        QMenu* hittingGame;
        QAction* armHittingGame;
        QAction* resetHittingRecord;
        QAction* armPracticeGame;
        QAction* gameSeparator;
        QAction* results;
        QMenu* settings;
        QAction* soundEffects;  // checked: the sound effects play
        QMenu* windowSize;
        QAction* zooms[4];  // 1x to 4x, radio items: the one checked is the window's factor
        QAction* windowSizeSeparator;
        QAction* fullScreen;  // checked in full screen; F11 too
        QMenu* help;
        QAction* readme;
        QAction* helpSeparator;
        QAction* about;
    };
    const Menu& menu() const { return menu_; }

    // The client area's whole zoom factor in the window (1 to 4), chosen in the menu and kept in
    // the INI file; a factor whose window does not fit the screen's available area is refused.
    // In full screen the client shows at the largest factor that fits the screen instead.
    int zoom() const { return zoom_; }
    void setZoom(int zoom);
    bool fullScreen() const { return fullScreen_; }
    void setFullScreen(bool on);
    // The factor the client is drawn at now: zoom() in the window, the full screen's otherwise.
    int shownZoom() const;
    // The client area: the strip with its labels and the playfield; centred on black in full screen.
    QWidget* client() const { return client_; }
    // The menu bar and the frame around the client area, which keep the desktop's size.
    QSize chromeSize() const;

    GameRules& rules() { return rules_; }
    const GameRules& rules() const { return rules_; }
    QLabel* promptLabel() const { return promptLabel_; }
    QLabel* titleLabel() const { return titleLabel_; }
    // The countdown line now written on the strip ("" when none).
    QString countdownLine() const;
    DrawingSurface* playfieldSurface() const { return surface_; }
    FrameTimer* frameTimer() const { return frameTimer_; }
    IntervalTimer* countdown(GameKind game) const;
    SoundDevice& soundDevice() { return soundDevice_; }
    // The writer of "History.sqlite", started with the first game that ends or the first look
    // at the results; the results window once it has been opened (null before).
    HistoryWriter& historyWriter();
    ResultsWindow* resultsWindow() const;
    // Until the practice game's read of the history asked for has been handed to the rules.
    void waitForLetterWeights();

    // The game's host.
    void playSound(const QString& name) override;
    void setCaption(const QString& caption) override;
    void showPrompt(bool shown) override;
    void setPromptText(const QString& text) override;
    void showTitleText(bool shown) override;
    void writeCountdownLine(const QString& line) override;
    void repaintNow() override;
    void enableRecordResets(bool enabled) override;
    bool playfieldReady() override;
    void clearPlayfield() override;
    void presentPlayfield() override;
    void setFrameTimerEnabled(bool enabled) override;
    void setCountdownEnabled(GameKind game, bool enabled) override;
    bool countdownEnabled(GameKind game) const override;
    bool confirm(const QString& text, const QString& caption) override;
    void recordFinishedGame(const GameRecord& record) override;
    void askForLetterWeights(int arming) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    // The window's size (MainWindowSize.cpp).
    // The factor the window opens at: the stored one, else the first start's, within the screen.
    int startZoom() const;
    // Lays the client area out at the factor: the strip's labels, fonts and line, the playfield.
    void layOutClient(int zoom);
    // Checks the current factor's item and enables the factors that fit the screen.
    void updateWindowSizeItems();
    void chooseZoom(int zoom);
    void switchFullScreen();
    void connectItem(QAction* item, void (MainWindow::*handler)());
    void connectItem(QAction* item, void (GameRules::*rule)());
    // The menu commands that are the window's own.
    void switchSoundEffects();
    void showReadme();
    void showAboutBox();
    void showResults();
    void fitResultsWindow();
    QPoint resultsPlace(const QSize& outer) const;
    void keepResultsGeometry();
    // The key path: presses and releases the window hears, paired by scan code.
    void hearKey(const QKeyEvent& event);
    bool keyboardIsTheGames() const;

    GameRules rules_;
    SoundDevice soundDevice_;
    SoundList sounds_;  // after the device: it lets go of the device first
    Menu menu_{};
    QWidget* client_;
    int zoom_ = 1;
    bool fullScreen_ = false;
    QPoint windowedPosition_;      // the frame's place before full screen
    QPoint windowedClient_;        // and the client's
    bool returningFrame_ = false;  // left full screen: the frame goes back once framed again
    QLabel* promptLabel_;
    QLabel* titleLabel_;
    CountdownLine* countdownLine_;
    DrawingSurface* surface_;
    FrameTimer* frameTimer_;
    IntervalTimer* typingCountdown_;
    IntervalTimer* hittingCountdown_;
    IniPlacementStore* placementStore_;
    std::unique_ptr<HistoryWriter> historyWriter_;
    // The practice game's reads of the history, from its first arming on.
    std::unique_ptr<ResultsReading> practiceReading_;
    int weightsArming_ = 0;  // the arming the last read was asked for
    QPointer<ResultsWindow> resultsWindow_;
    std::optional<QRect> resultsStored_;  // as read when the results window last opened
    KeyCodeReader keyCodes_;
    // The game's key presses by scan code, with the code read at the press, so a release
    // reports the key that was pressed.
    QHash<quint32, uint16_t> pressedKeys_;
};

}  // namespace vantorel
