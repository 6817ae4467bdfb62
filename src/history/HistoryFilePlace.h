// SPDX-License-Identifier: GPL-3.0-or-later
// What stands at the history file's place and at the names SQLite opens beside it, and setting a
// file that is not this history aside. The guard every SQLite open passes is SqliteFileGuard.h.
#pragma once

#include "history/HistoryFailure.h"
#include "platform/GameClock.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace vantorel::history {

// The names beside the history that SQLite may open or remove: the rollback journal, and the
// write-ahead log with its index (a file a tool switched to write-ahead logging).
inline constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

// What is at the path, and at the names beside it, before SQLite opens it. SQLite would block on
// a FIFO and would make a file at the far end of a link that points nowhere; only a regular file,
// or none at all in an existing folder, is handed to it, and beside it only regular files or
// none (anything else raises Trouble::SideNotAFile with its name). Returns whether the file
// exists; raises StoreFailure otherwise. Nothing is opened.
bool checkPlace(const QString& path);

// Which file a name stands for (its device and inode), to tell whether a file was replaced.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const QString& path);

// Whether SQLite may open or remove what stands at `name`: nothing, or a regular file (through
// links; a link that points nowhere would make a file at its far end). A name that cannot be
// looked at (no permission) is left for SQLite to fail on.
bool regularOrNone(const char* name);

// Renames the file out of the way, to a name no file has yet, stamped with the local time `now`;
// returns that name. Raises SetAsideFailed when it cannot. (SQLite has dealt with any journal of
// the old file while opening it; a new, empty file takes none.) With `expected`, only that very
// file is renamed: when another copy of the game set it aside first and the name now stands for
// another file (or none), nothing is renamed and the result is empty. Two copies renaming at
// once are taken one after the other (a lock on the file itself).
QString setAside(const QString& path, Stranger what, const WallTime& now,
                 std::optional<FileIdentity> expected = std::nullopt);

}  // namespace vantorel::history
