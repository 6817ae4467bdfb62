// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of what stands at the history's place and beside it, and the rename that sets a
// file aside.
#include "history/HistoryFilePlace.h"

#include "history/HistoryLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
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

FileIdentity identityFrom(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

}  // namespace

bool checkPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    bool exists = false;
    struct stat st;
    // Another copy of the game may make the file between the two looks: then look again.
    for (int look = 0;; ++look) {
        if (::stat(name.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) throw StoreFailure{Trouble::Folder};
            if (!S_ISREG(st.st_mode)) throw StoreFailure{Trouble::NotAFile};
            exists = true;
            break;
        }
        const int error = errno;
        if (error == EACCES) throw StoreFailure{Trouble::Denied};
        if (error == ENOTDIR) throw StoreFailure{Trouble::NoFolder};
        if (error != ENOENT) throw StoreFailure{Trouble::Other};
        if (::lstat(name.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode) || look > 2) throw StoreFailure{Trouble::Missing};  // a dangling link
            continue;
        }
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) throw StoreFailure{Trouble::NoFolder};
        break;
    }
    for (const char* suffix : kSideSuffixes)
        if (!regularOrNone((name + suffix).constData()))
            throw StoreFailure{Trouble::SideNotAFile, 0, QFileInfo(path).fileName() + QLatin1String(suffix)};
    return exists;
}

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return identityFrom(st);
}

bool regularOrNone(const char* name)
{
    struct stat st;
    if (::lstat(name, &st) != 0) return errno != ELOOP;
    if (S_ISREG(st.st_mode)) return true;
    if (!S_ISLNK(st.st_mode)) return false;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

QString setAside(const QString& path, Stranger what, const WallTime& now, std::optional<FileIdentity> expected)
{
    // With `expected`: a lock of our own on that file (flock, apart from SQLite's locks), so that
    // a second copy renaming it waits, then finds another file at the name and leaves it.
    struct Held {
        int fd = -1;
        ~Held()
        {
            if (fd >= 0) ::close(fd);
        }
    } held;
    const auto leftAlone = [&path] {
        qCInfo(historyLog).noquote() << "set aside:" << path
                                     << "left as it is - another copy of the game has set that file aside already";
        return QString();
    };
    if (expected) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || identityFrom(st) != *expected)
            return leftAlone();
        held.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (held.fd < 0 || ::fstat(held.fd, &st) != 0 || identityFrom(st) != *expected) return leftAlone();
        while (::flock(held.fd, LOCK_EX) != 0 && errno == EINTR) {}
        if (identityOf(path) != expected) return leftAlone();
    }
    const char* const why = what == Stranger::Newer ? "written by a newer Vantorel" : "damaged";
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(now.utcMs + int64_t(now.utcOffsetMinutes) * 60000, QTimeZone::utc());
    const QString base = path + (what == Stranger::Newer ? QStringLiteral(".newer-") : QStringLiteral(".damaged-")) +
                         local.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2;; ++n) {
        const int error = renameNoReplace(path, aside);
        if (error == 0) {
            qCInfo(historyLog).noquote() << "set aside:" << path << "->" << QFileInfo(aside).fileName() << "-" << why;
            return QFileInfo(aside).fileName();
        }
        if (error != EEXIST || n > 100) {
            qCInfo(historyLog).noquote() << "set aside:" << path << "cannot be renamed -" << why << "and"
                                         << QString::fromLocal8Bit(std::strerror(error));
            throw SetAsideFailed{
                {error == EACCES || error == EPERM || error == EROFS ? Trouble::Denied : Trouble::Other}};
        }
        aside = base + QStringLiteral("-%1").arg(n);
    }
}

}  // namespace vantorel::history
