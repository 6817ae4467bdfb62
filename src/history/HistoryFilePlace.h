// SPDX-License-Identifier: GPL-3.0-or-later
// What stands at the history file's place, and setting a file that is not this history aside.
#pragma once

#include "history/HistoryFailure.h"
#include "platform/GameClock.h"

#include <QString>

namespace vantorel::history {

// What is at the path before SQLite opens it. SQLite would block on a FIFO and would make a file
// at the far end of a link that points nowhere; only a regular file, or none at all in an
// existing folder, is handed to it. Returns whether the file exists; raises StoreFailure
// otherwise.
bool checkPlace(const QString& path);

// Renames the file out of the way, to a name no file has yet, stamped with the local time `now`;
// returns that name. Raises SetAsideFailed when it cannot. (SQLite has dealt with any journal of
// the old file while opening it; a new, empty file takes none.)
QString setAside(const QString& path, Stranger what, const WallTime& now);

}  // namespace vantorel::history
