// SPDX-License-Identifier: GPL-3.0-or-later
// Why an operation on the history failed, and the lines the results window shows for it.
#pragma once

#include "history/HistoryStore.h"

#include <QString>
#include <utility>

class QSqlError;

namespace vantorel::history {

// Why an operation could not be done; raised inside the history's files, turned into a status
// at the store's edge.
enum class Trouble {
    Busy,          // another copy of the game holds the file
    Full,          // the disk or the quota is full
    Denied,        // no permission
    ReadOnlyDisk,  // the file system is mounted read-only
    Folder,        // a folder stands at the file's name
    NotAFile,      // a FIFO, socket or device stands there
    SideNotAFile,  // the same at a name beside it (StoreFailure::file says which)
    NoFolder,      // the folder is missing
    Missing,       // a link that points nowhere
    Unfinished,    // an interrupted store's journal cannot be rolled back: the folder is not writable
    ReadError,     // the disk failed a read
    WriteError,    // the disk failed a write
    LockError,     // the file system cannot lock the file
    TooManyFiles,  // the program or the system has too many files open
    TooLarge,      // a file too large for this system
    Stopped,       // the program is ending and does not wait any more
    NoDriver,
    NoMemory,
    Other,
};
struct StoreFailure {
    StoreFailure(Trouble trouble, int code = 0, QString file = {}) : trouble(trouble), code(code), file(std::move(file))
    {
    }
    Trouble trouble;
    int code;      // SQLite's extended result code, where there is one (never shown)
    QString file;  // Trouble::SideNotAFile: the name beside the history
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

// The reason, in the game's words (never a number).
QString why(const StoreFailure& failure);

HistoryStatus writeFailed(const QString& path, const QString& reason);
HistoryStatus readFailed(const QString& path, const QString& reason);
QString setAsideNotice(const QString& path, Stranger what, const QString& asideName);
HistoryStatus setAsideFailed(const QString& path, const QString& reason);

// Raises an SQLite failure by its extended result code and the system's error (errno) behind
// it, where SQLite kept one (sqlite3_system_errno; 0 when none); a corrupt file or one that is
// no database must be set aside. `refusedName`, the name the connection's file guard refused
// (SqliteFileGuard.h, its report), is what a "cannot open" or "cannot remove" was about.
[[noreturn]] void raise(int extendedCode, int systemError, const QString& refusedName = {});
// The same for an error Qt reports (its native code is SQLite's extended one), without the
// system's error; Connection raises its own errors with it.
[[noreturn]] void raise(const QSqlError& error, const QString& refusedName = {});

}  // namespace vantorel::history
