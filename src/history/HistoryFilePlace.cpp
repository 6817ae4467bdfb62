// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of what stands at the history's place, and the rename that sets a file aside.
#include "history/HistoryFilePlace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::history {
namespace {

// Renames without ever replacing a file that has the new name; 0, or the system's error.
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without renameat2's flag: a new link, then the old name goes.
    if (::link(a.constData(), b.constData()) != 0) return errno;
    return ::unlink(a.constData()) == 0 ? 0 : errno;
}

}  // namespace

bool checkPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw StoreFailure{Trouble::Folder};
        if (!S_ISREG(st.st_mode)) throw StoreFailure{Trouble::NotAFile};
        return true;
    }
    const int error = errno;
    if (error == EACCES) throw StoreFailure{Trouble::Denied};
    if (error == ENOTDIR) throw StoreFailure{Trouble::NoFolder};
    if (error != ENOENT) throw StoreFailure{Trouble::Other};
    if (::lstat(name.constData(), &st) == 0) throw StoreFailure{Trouble::Missing};  // a dangling link
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) throw StoreFailure{Trouble::NoFolder};
    return false;
}

QString setAside(const QString& path, Stranger what, const WallTime& now)
{
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(now.utcMs + int64_t(now.utcOffsetMinutes) * 60000, QTimeZone::utc());
    const QString base = path + (what == Stranger::Newer ? QStringLiteral(".newer-") : QStringLiteral(".damaged-")) +
                         local.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2;; ++n) {
        const int error = renameNoReplace(path, aside);
        if (error == 0) return QFileInfo(aside).fileName();
        if (error != EEXIST || n > 100)
            throw SetAsideFailed{
                {error == EACCES || error == EPERM || error == EROFS ? Trouble::Denied : Trouble::Other}};
        aside = base + QStringLiteral("-%1").arg(n);
    }
}

}  // namespace vantorel::history
