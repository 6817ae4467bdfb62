// SPDX-License-Identifier: GPL-3.0-or-later
// "History.sqlite": every finished game with its figures, in an SQLite file beside "Best.dat".
#pragma once

#include "game/GameRecord.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

namespace vantorel {

// The history's file, beside "Best.dat" in the current folder.
inline const QString kHistoryFile = QStringLiteral("History.sqlite");

// How the file keeps a UTC time: ISO 8601 to the millisecond, "2000-01-01T09:30:00.250Z".
QString utcTimeText(int64_t utcMs);

// What an operation on the history came to. `message` is one line in the game's own words for
// the results window: why the history could not be read or written, or that a damaged file was
// set aside and a new one started (then `ok` is still true); empty when there is nothing to say.
struct HistoryStatus {
    bool ok = true;
    QString message;
};

struct HistoryRead {
    HistoryStatus status;
    std::vector<GameRecord> games;  // oldest first
};

// The history file. Each operation opens its own SQLite connection (Qt SQL's QSQLITE driver) on
// the calling thread and closes it again, so one store may be used from any thread, and the
// file is held only while a game is written or read. Nothing here throws: every failure comes
// back as a status with its reason, and no file but the history itself (and SQLite's journal
// beside it) is ever touched.
//
// The file is kept in rollback-journal mode (DELETE), so between games it is one small file a
// player can copy. A file that is not this history (not a database, corrupt, another schema) or
// belongs to a newer version of the game is never written over: it is renamed to
// "<name>.damaged-YYYYMMDD-HHMMSS" (or ".newer-...", local time) and a new one started: a write
// stamps it with the time its game ended, a read with the wall clock (wallClockNow) then.
class HistoryStore {
public:
    // The schema this program writes, kept in PRAGMA user_version.
    // 2: games.best_not_stored; 3: practice games. A file of an older version is upgraded in
    // place by its next store.
    static constexpr int kSchemaVersion = 3;

    struct Options {
        // How long an operation waits for another copy of the game that holds the file locked.
        int busyTimeoutMs = 250;
        // Test seam: caps the file at this many pages (PRAGMA max_page_count), so a write runs
        // into SQLite's "database or disk is full" as on a full disk. 0 leaves it unbounded.
        int maxPageCount = 0;
        // Once set, nothing waits any more for another copy of the game: an operation that would
        // wait fails at once (the program is ending). The whole file's check stops too (a store
        // goes on without it); everything else runs to its end.
        std::shared_ptr<const std::atomic<bool>> stop;
    };

    explicit HistoryStore(QString path);
    HistoryStore(QString path, Options options);

    const QString& path() const { return path_; }

    // Adds one finished game in one transaction: all of it is stored or none. Sets record.id.
    // A missing file is created, an older version's upgraded in the same transaction. The
    // transaction holds the file's write lock for a few milliseconds at any size; the first
    // store of a run into a file also checks all of it beforehand (about 4 s at a million games),
    // holding only a read lock. Never reads the wall clock, so any thread may call it.
    HistoryStatus append(GameRecord& record) const;

    // All stored games, or the last `lastGames` of them when it is above 0, oldest first, with
    // their letters and wrong keys; when `figuresOfLast` is above 0, only the newest that many
    // games of each game (typing, hitting, practice) carry those, the older ones their results alone. A
    // missing file is an empty history and is not created. Reads the wall clock only to stamp a
    // file set aside.
    HistoryRead read(int lastGames = 0, int figuresOfLast = 0) const;

private:
    QString path_;
    Options options_;
};

}  // namespace vantorel
