// SPDX-License-Identifier: GPL-3.0-or-later
// The history's failures in the game's own words.
#include "history/HistoryFailure.h"

#include "history/HistoryFilePlace.h"

#include <QCoreApplication>
#include <QSqlError>
#include <cerrno>

namespace vantorel::history {
namespace {

bool deniedError(int error) { return error == EACCES || error == EPERM; }

// What the system's error says, when it says something the player can act on.
std::optional<Trouble> fromSystemError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return Trouble::Denied;
    case EROFS: return Trouble::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT: return Trouble::Full;
    case EMFILE:
    case ENFILE: return Trouble::TooManyFiles;
    case ENOLCK: return Trouble::LockError;
    case EFBIG: return Trouble::TooLarge;
    case ENOMEM: return Trouble::NoMemory;
    default: return std::nullopt;
    }
}

// SQLite's extended codes of its I/O failures (SQLITE_IOERR_...), by what the player meets.
Trouble fromIoCode(int extended)
{
    switch (extended >> 8) {
    case 1:   // READ
    case 2:   // SHORT_READ
    case 7:   // FSTAT
    case 24:  // MMAP
    case 33:  // DATA (a checksum)
    case 34:  // CORRUPTFS
        return Trouble::ReadError;
    case 3:   // WRITE
    case 4:   // FSYNC
    case 5:   // DIR_FSYNC
    case 6:   // TRUNCATE
    case 10:  // DELETE
    case 16:  // DIR_CLOSE
    case 23:  // DELETE_NOENT
    case 26:  // BEGIN_ATOMIC
    case 27:  // COMMIT_ATOMIC
    case 28:  // ROLLBACK_ATOMIC
        return Trouble::WriteError;
    case 8:   // UNLOCK
    case 9:   // RDLOCK
    case 14:  // CHECKRESERVEDLOCK
    case 15:  // LOCK
    case 18:  // SHMOPEN
    case 19:  // SHMSIZE
    case 20:  // SHMLOCK
    case 21:  // SHMMAP
        return Trouble::LockError;
    case 12:  // NOMEM
        return Trouble::NoMemory;
    default: return Trouble::Other;
    }
}

}  // namespace

QString why(const StoreFailure& failure)
{
    switch (failure.trouble) {
    case Trouble::Busy: return QCoreApplication::translate("History", "ほかの Vantorel が使用中です");
    case Trouble::Full: return QCoreApplication::translate("History", "ﾃﾞｨｽｸがいっぱいです");
    case Trouble::Denied: return QCoreApplication::translate("History", "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    case Trouble::ReadOnlyDisk: return QCoreApplication::translate("History", "ﾃﾞｨｽｸが読み込み専用です");
    case Trouble::Folder: return QCoreApplication::translate("History", "同じ名前のﾌｫﾙﾀﾞがあります");
    case Trouble::NotAFile: return QCoreApplication::translate("History", "通常のﾌｧｲﾙではありません");
    case Trouble::SideNotAFile:
        return QCoreApplication::translate("History", "%1 が通常のﾌｧｲﾙではありません").arg(failure.file);
    case Trouble::NoFolder: return QCoreApplication::translate("History", "ﾌｫﾙﾀﾞが見つかりません");
    case Trouble::Missing: return QCoreApplication::translate("History", "ﾌｧｲﾙが見つかりません");
    case Trouble::Unfinished:
        return QCoreApplication::translate("History", "中断された書き込みを元に戻せません: ﾌｫﾙﾀﾞに書き込めません");
    case Trouble::ReadError: return QCoreApplication::translate("History", "ﾃﾞｨｽｸから読み込めません");
    case Trouble::WriteError: return QCoreApplication::translate("History", "ﾃﾞｨｽｸに書き込めません");
    case Trouble::LockError: return QCoreApplication::translate("History", "ﾌｧｲﾙをﾛｯｸできません");
    case Trouble::TooManyFiles: return QCoreApplication::translate("History", "開いているﾌｧｲﾙが多すぎます");
    case Trouble::TooLarge: return QCoreApplication::translate("History", "ﾌｧｲﾙが大きすぎます");
    case Trouble::Stopped: return QCoreApplication::translate("History", "終了するので中断しました");
    case Trouble::NoDriver: return QCoreApplication::translate("History", "SQLite のﾄﾞﾗｲﾊﾞがありません");
    case Trouble::NoMemory: return QCoreApplication::translate("History", "ﾒﾓﾘが足りません");
    case Trouble::Other: break;
    }
    return QCoreApplication::translate("History", "SQLite が処理できませんでした");
}

HistoryStatus writeFailed(const QString& path, const QString& reason)
{
    return {false, QCoreApplication::translate("History", "%1 に成績を書き込めません: %2").arg(path, reason)};
}

HistoryStatus readFailed(const QString& path, const QString& reason)
{
    return {false, QCoreApplication::translate("History", "%1 から成績を読み込めません: %2").arg(path, reason)};
}

QString setAsideNotice(const QString& path, Stranger what, const QString& asideName)
{
    if (what == Stranger::Newer)
        return QCoreApplication::translate("History",
                                           "%1 は新しい版の Vantorel のものなので %2 として残し、新しく始めました")
            .arg(path, asideName);
    return QCoreApplication::translate("History", "%1 は壊れていたので %2 として残し、新しく始めました")
        .arg(path, asideName);
}

HistoryStatus setAsideFailed(const QString& path, const QString& reason)
{
    return {false,
            QCoreApplication::translate("History", "%1 は壊れていますが、別の名前にできません: %2").arg(path, reason)};
}

[[noreturn]] void raise(int code, int systemError, const QString& refusedName)
{
    const int primary = code & 0xff;
    // The guard refused a FIFO, socket or device beside the history (or in its place).
    if ((primary == 14 /* CANTOPEN */ || primary == 10 /* IOERR */) && !refusedName.isEmpty())
        throw StoreFailure{Trouble::SideNotAFile, code, refusedName};
    switch (primary) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        throw StoreFailure{Trouble::Busy, code};
    case 13:  // SQLITE_FULL
        throw StoreFailure{Trouble::Full, code};
    case 7:  // SQLITE_NOMEM
        throw StoreFailure{Trouble::NoMemory, code};
    case 9:  // SQLITE_INTERRUPT: the program is ending
        throw StoreFailure{Trouble::Stopped, code};
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        throw MustSetAside{Stranger::Damaged};
    case 15:  // SQLITE_PROTOCOL: the locks kept changing under it, as between copies
        throw StoreFailure{Trouble::Busy, code};
    case 22:  // SQLITE_NOLFS
    case 18:  // SQLITE_TOOBIG
        throw StoreFailure{Trouble::TooLarge, code};
    case 8:  // SQLITE_READONLY
        // A journal left by an interrupted store that cannot be rolled back without writing.
        if (code == (8 | (3 << 8)) /* READONLY_ROLLBACK */ || code == (8 | (1 << 8)) /* READONLY_RECOVERY */)
            throw StoreFailure{Trouble::Unfinished, code};
        if (code == (8 | (5 << 8)) /* READONLY_DIRECTORY */) throw StoreFailure{Trouble::Denied, code};
        throw StoreFailure{systemError == EROFS ? Trouble::ReadOnlyDisk : Trouble::Denied, code};
    case 10: {  // SQLITE_IOERR
        const int what = code >> 8;
        // Removing or emptying the journal of an interrupted store in a folder that is not
        // writable: the store cannot be rolled back.
        if ((what == 10 || what == 23) && (deniedError(systemError) || systemError == EROFS))
            throw StoreFailure{Trouble::Unfinished, code};
        if (const auto system = fromSystemError(systemError)) throw StoreFailure{*system, code};
        throw StoreFailure{fromIoCode(code), code};
    }
    case 3:   // SQLITE_PERM
    case 23:  // SQLITE_AUTH
        throw StoreFailure{Trouble::Denied, code};
    case 14: {  // SQLITE_CANTOPEN
        if (const auto system = fromSystemError(systemError)) throw StoreFailure{*system, code};
        if (systemError == EISDIR || code == (14 | (2 << 8)) /* CANTOPEN_ISDIR */)
            throw StoreFailure{Trouble::Folder, code};
        if (systemError == ENOENT || systemError == ENOTDIR) throw StoreFailure{Trouble::NoFolder, code};
        throw StoreFailure{Trouble::Denied, code};
    }
    default: {
        if (const auto system = fromSystemError(systemError)) throw StoreFailure{*system, code};
        throw StoreFailure{Trouble::Other, code};
    }
    }
}

[[noreturn]] void raise(const QSqlError& error, const QString& refusedName)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric) throw StoreFailure{Trouble::Other, 0};
    raise(code, 0, refusedName);
}

}  // namespace vantorel::history
