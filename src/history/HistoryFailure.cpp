// SPDX-License-Identifier: GPL-3.0-or-later
// The history's failures in the game's own words.
#include "history/HistoryFailure.h"

#include <QSqlError>

namespace vantorel::history {

QString why(const StoreFailure& failure)
{
    switch (failure.trouble) {
    case Trouble::Busy: return QStringLiteral("ほかの Vantorel が使用中です");
    case Trouble::Full: return QStringLiteral("ﾃﾞｨｽｸがいっぱいです");
    case Trouble::Denied: return QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    case Trouble::Folder: return QStringLiteral("同じ名前のﾌｫﾙﾀﾞがあります");
    case Trouble::NotAFile: return QStringLiteral("通常のﾌｧｲﾙではありません");
    case Trouble::NoFolder: return QStringLiteral("ﾌｫﾙﾀﾞが見つかりません");
    case Trouble::Missing: return QStringLiteral("ﾌｧｲﾙが見つかりません");
    case Trouble::NoDriver: return QStringLiteral("SQLite のﾄﾞﾗｲﾊﾞがありません");
    case Trouble::NoMemory: return QStringLiteral("ﾒﾓﾘが足りません");
    case Trouble::Io: return QStringLiteral("I/O ｴﾗｰ (%1)").arg(failure.code);
    case Trouble::Other: break;
    }
    return QStringLiteral("SQLite のｴﾗｰ (%1)").arg(failure.code);
}

HistoryStatus writeFailed(const QString& path, const QString& reason)
{
    return {false, QStringLiteral("%1 に成績を書き込めません: %2").arg(path, reason)};
}

HistoryStatus readFailed(const QString& path, const QString& reason)
{
    return {false, QStringLiteral("%1 から成績を読み込めません: %2").arg(path, reason)};
}

QString setAsideNotice(const QString& path, Stranger what, const QString& asideName)
{
    if (what == Stranger::Newer)
        return QStringLiteral("%1 は新しい版の Vantorel のものなので %2 として残し、新しく始めました")
            .arg(path, asideName);
    return QStringLiteral("%1 は壊れていたので %2 として残し、新しく始めました").arg(path, asideName);
}

HistoryStatus setAsideFailed(const QString& path, const QString& reason)
{
    return {false, QStringLiteral("%1 は壊れていますが、別の名前にできません: %2").arg(path, reason)};
}

[[noreturn]] void raise(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric) throw StoreFailure{Trouble::Other, 0};
    switch (code & 0xff) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        throw StoreFailure{Trouble::Busy, code};
    case 13:  // SQLITE_FULL
        throw StoreFailure{Trouble::Full, code};
    case 3:   // SQLITE_PERM
    case 8:   // SQLITE_READONLY
    case 14:  // SQLITE_CANTOPEN
    case 23:  // SQLITE_AUTH
        throw StoreFailure{Trouble::Denied, code};
    case 7:  // SQLITE_NOMEM
        throw StoreFailure{Trouble::NoMemory, code};
    case 10:  // SQLITE_IOERR
        throw StoreFailure{Trouble::Io, code};
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        throw MustSetAside{Stranger::Damaged};
    default: throw StoreFailure{Trouble::Other, code};
    }
}

}  // namespace vantorel::history
