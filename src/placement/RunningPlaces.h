// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows of the program's other running copies stand on the same display.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <optional>

namespace vantorel {

// A window of another copy: its frame's top-left corner and its title bar's height (0 when
// not known, as before its window manager has framed it, or without one).
struct StandingWindow {
    QPoint place;
    int titleBar = 0;
    friend bool operator==(const StandingWindow&, const StandingWindow&) = default;
};

// Each running copy holds a slot of its own, a small file in the user's runtime folder that it
// keeps locked while it runs (the lock goes with the process, however it ends) and in which it
// writes where its window stands. A copy reads the slots that another copy holds locked; the
// file of a slot no copy holds is never read, but removed (a copy removes its own as it ends).
// The slots are those of one kind of window on one
// display: windows on different displays never stand over each other. On a platform whose
// screen no other process shares (offscreen, minimal), the windows are this process's alone
// and no file is kept.
class RunningPlaces {
public:
    // `kind` tells the program's windows apart ("Form1" for the main window). The display is
    // the one the application's windows show on.
    explicit RunningPlaces(const QString& kind);
    // On the display named `display`; "" for one no other process shares.
    RunningPlaces(const QString& kind, const QString& display);
    ~RunningPlaces();
    RunningPlaces(const RunningPlaces&) = delete;
    RunningPlaces& operator=(const RunningPlaces&) = delete;

    // Whether a slot was taken (not where the runtime folder cannot be written, or every slot
    // is held): without one, the copy neither tells nor reads.
    bool holdsSlot() const;
    // The windows the other copies tell, in slot order.
    QList<StandingWindow> others() const;
    // Tells where this copy's window stands now (nothing written when that is what it told last).
    void tell(const StandingWindow& window);

    // Slots for this many copies at once; more copies run without one.
    static constexpr int kSlots = 16;

private:
    QString slotPath(int slot) const;

    QString kind_;
    std::optional<StandingWindow> told_;
    QString base_;  // the slots' path without their number
    int slot_ = -1;
    int fd_ = -1;
};

}  // namespace vantorel
