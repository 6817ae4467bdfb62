// SPDX-License-Identifier: GPL-3.0-or-later
// The placement store: the window placement restored after loading and saved when the window
// is destroyed, and its INI-file form.
#pragma once

#include "placement/RunningPlaces.h"
#include "placement/WindowHook.h"
#include "platform/Exception.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <string>

namespace vantorel {

// A window's placement as the nine numbers of the placement text describe it.
struct WindowPlacement {
    // How the window is shown (not the state code of the placement text, see PlacementStore.cpp).
    enum Shown { Hidden = 0, Normal = 1, Minimized = 2, Maximized = 3 };
    enum Flags { SetMinPosition = 1 };
    int flags = 0;
    int shown = Normal;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    // The outer (frame) rectangle in the normal state, right and bottom exclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
};

class PlacementStore : public WindowHook {
    Q_OBJECT
public:
    // The owner is the window whose placement is kept.
    explicit PlacementStore(QWidget* owner);

    // Restore after loading and save when the window is destroyed (a test turns it off to see
    // the hook alone).
    bool keepPlacement = true;
    // Apply a stored minimized state when restoring.
    bool resumeMinimized = false;

    // The after-load step, run once the owner has built its components, while it is still
    // hidden: hooks the owner and restores its placement (when keepPlacement); ends loading.
    // Without a kept placement the window's own position is kept where it shows the window whole
    // on the primary screen, else the window goes to the nearest position that does.
    void restoreAfterLoading();
    bool loading() const { return loading_; }

    // Keep the placement text / return it ("" when there is none).
    virtual void writePlacementText(const QString& text) = 0;
    virtual QString readPlacementText() = 0;
    // Saves the owner's current placement / applies the kept one. A kept rectangle that meets
    // no screen's available area is moved onto the primary screen, its size kept, to the
    // nearest position that shows it whole; one partly on a screen is applied unchanged.
    virtual void savePlacement();
    virtual void restorePlacement();

    // Holds the normal state's rectangle at the one the window has now, whatever it does until
    // released: a window going full screen may first grow in the normal state, and a close in
    // full screen keeps the place and size it had before.
    void holdNormalRectangle();
    void releaseNormalRectangle() { held_ = false; }

    // The owner's placement now, and applying one: the Qt side of the nine numbers.
    WindowPlacement queryPlacement() const;
    void applyPlacement(const WindowPlacement& placement);

protected:
    bool handleWindowEvent(QEvent* event) override;
    QWidget* window() const;
    // Where the windows of the program's other running copies stand (none here); the window
    // opens moved down and right by a title bar's height from a place where one stands.
    virtual QList<StandingWindow> otherWindows() const { return {}; }
    // Told where the window's frame stands each time it is noted (nothing here).
    virtual void windowStands(const StandingWindow&) {}

private:
    // `place` for a frame of size `outer`, or, where another copy's window stands there, moved
    // down and right by its title bar's height as often as it takes, as long as it stays whole
    // on the screen.
    QPoint clearOfOthers(QPoint place, const QSize& outer) const;
    void keepStartPositionOnScreen();
    void placeFrameOnFirstShow();
    void noteFrame();
    QMargins knownFrame() const;

    bool loading_ = true;
    bool restored_ = false;  // restorePlacement applied a kept placement
    // Qt keeps no minimized or maximized position: the last ones applied are given back.
    QPoint minPosition_{-1, -1};
    QPoint maxPosition_{-1, -1};
    // The frame as last seen on show: a closed window may already have lost it.
    QMargins frame_;
    bool frameKnown_ = false;
    // The outer rectangle last applied or seen in the normal state, with the client rectangle
    // it went with: the normal rectangle of a minimized or maximized window, and of a hidden
    // one whose client is still there, as the window system keeps it.
    int normalOuter_[4] = {};  // left, top, right, bottom as applied: any 32-bit values
    QRect normalClient_;
    bool normalOuterKnown_ = false;
    bool held_ = false;  // holdNormalRectangle
    // Opened moved clear of another copy's window: by this much, to this place. Stored as the
    // place it was moved from while the window still stands there.
    QPoint cascade_;
    QPoint cascadedPlace_;
    // An outer rectangle applied before the frame was known, its size to be fitted once it is.
    QRect pendingOuter_;
};

// Keeps the placement text in the INI file beside the program: section "Bounds", key
// "<owner's objectName>.Bounds".
class IniPlacementStore final : public PlacementStore {
    Q_OBJECT
public:
    explicit IniPlacementStore(QWidget* owner);
    ~IniPlacementStore() override;

    // The program file's path with its extension replaced by ".ini".
    static QString iniFilePath();

    // Raises iniWriteFailure when the file cannot be written.
    void writePlacementText(const QString& text) override;
    QString readPlacementText() override;

protected:
    QList<StandingWindow> otherWindows() const override;
    void windowStands(const StandingWindow& window) override;

private:
    std::string key() const;

    std::unique_ptr<RunningPlaces> runningPlaces_;
};

// The failure of a write of the INI file at `path` that failed with the errno value `error`:
// "<path> に書き込めません", with ": ﾃﾞｨｽｸがいっぱいです" after it when the disk or the quota is full.
Exception iniWriteFailure(const QString& path, int error);

// Whether `outer` has a pixel in one of the areas.
bool meetsAnyArea(const QRect& outer, const QList<QRect>& areas);
// The position nearest to outer's own at which it lies whole within `area`; for a rectangle
// larger than the area, its top-left corner at the area's.
QPoint nearestWholePosition(const QRect& outer, const QRect& area);

// The path with its extension (from the last "." of the file name) replaced by `extension`,
// or `extension` appended when the file name has none.
QString changeFileExt(const QString& path, const QString& extension);

}  // namespace vantorel
