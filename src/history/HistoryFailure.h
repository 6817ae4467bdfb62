// SPDX-License-Identifier: GPL-3.0-or-later
// Why an operation on the history failed, and the lines the results window shows for it.
#pragma once

#include "history/HistoryStore.h"

#include <QString>

class QSqlError;

namespace vantorel::history {

// Why an operation could not be done; raised inside the history's files, turned into a status
// at the store's edge.
enum class Trouble { Busy, Full, Denied, Folder, NotAFile, NoFolder, Missing, NoDriver, NoMemory, Io, Other };
struct StoreFailure {
    Trouble trouble;
    int code = 0;  // SQLite's extended result code, where there is one
};

// The file is not this history, or belongs to a newer version of the game: it is set aside.
enum class Stranger { Damaged, Newer };
struct MustSetAside {
    Stranger what;
};
// Such a file that could not be renamed: it stays as it is, and nothing is written.
struct SetAsideFailed {
    StoreFailure failure;
};

// The reason, in the game's words.
QString why(const StoreFailure& failure);

HistoryStatus writeFailed(const QString& path, const QString& reason);
HistoryStatus readFailed(const QString& path, const QString& reason);
QString setAsideNotice(const QString& path, Stranger what, const QString& asideName);
HistoryStatus setAsideFailed(const QString& path, const QString& reason);

// Raises an SQLite error as a failure, by its primary result code (Qt reports the extended one);
// a corrupt file or one that is no database must be set aside.
[[noreturn]] void raise(const QSqlError& error);

}  // namespace vantorel::history
