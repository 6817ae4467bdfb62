// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of what stands at the history's place and beside it, SQLite's file guard, and the
// rename that sets a file aside.
#include "history/HistoryFilePlace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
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

// Whether SQLite may open or remove what stands at `name`: nothing, or a regular file (through
// links; a link that points nowhere would make a file at its far end). A name that cannot be
// looked at (no permission) is left for SQLite to fail on.
bool regularOrNone(const char* name)
{
    struct stat st;
    if (::lstat(name, &st) != 0) return errno != ELOOP;
    if (S_ISREG(st.st_mode)) return true;
    if (!S_ISLNK(st.st_mode)) return false;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

FileIdentity identityFrom(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

thread_local QString refused;
thread_local std::optional<FileIdentity> opened;

bool refuse(const char* name)
{
    refused = QFileInfo(QFile::decodeName(name)).fileName();
    return false;
}

// The guard: SQLite's own file system layer of the machine, with every open and removal of a
// name looked at first. Every other call goes to that layer unchanged.
sqlite3_vfs guard;
sqlite3_vfs* base() { return static_cast<sqlite3_vfs*>(guard.pAppData); }

bool mayOpen(const char* name, int flags)
{
    if (!regularOrNone(name)) return refuse(name);
    if (flags & SQLITE_OPEN_MAIN_DB)
        for (const char* suffix : kSideSuffixes)
            if (const std::string side = std::string(name) + suffix; !regularOrNone(side.c_str()))
                return refuse(side.c_str());
    return true;
}

int guardedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (name && !mayOpen(name, flags)) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    const int result = base()->xOpen(base(), name, file, flags, outFlags);
    if (result == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB)) {
        struct stat st;
        opened = ::stat(name, &st) == 0 ? std::optional(identityFrom(st)) : std::nullopt;
    }
    return result;
}

int guardedDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    if (!regularOrNone(name)) {
        refuse(name);
        return SQLITE_IOERR_DELETE;
    }
    return base()->xDelete(base(), name, syncFolder);
}

void installGuard()
{
    sqlite3_initialize();
    sqlite3_vfs* const machine = sqlite3_vfs_find(nullptr);
    if (!machine) return;
    guard = *machine;
    guard.pNext = nullptr;
    guard.zName = "vantorel-guard";
    guard.pAppData = machine;
    guard.xOpen = guardedOpen;
    guard.xDelete = guardedDelete;
    guard.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return base()->xAccess(base(), name, flags, out);
    };
    guard.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return base()->xFullPathname(base(), name, size, out);
    };
    guard.xDlOpen = [](sqlite3_vfs*, const char* name) { return base()->xDlOpen(base(), name); };
    guard.xDlError = [](sqlite3_vfs*, int size, char* out) { base()->xDlError(base(), size, out); };
    guard.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
        return base()->xDlSym(base(), handle, symbol);
    };
    guard.xDlClose = [](sqlite3_vfs*, void* handle) { base()->xDlClose(base(), handle); };
    guard.xRandomness = [](sqlite3_vfs*, int size, char* out) { return base()->xRandomness(base(), size, out); };
    guard.xSleep = [](sqlite3_vfs*, int micro) { return base()->xSleep(base(), micro); };
    guard.xCurrentTime = [](sqlite3_vfs*, double* now) { return base()->xCurrentTime(base(), now); };
    guard.xGetLastError = [](sqlite3_vfs*, int size, char* out) { return base()->xGetLastError(base(), size, out); };
    if (machine->iVersion >= 2 && machine->xCurrentTimeInt64)
        guard.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* now) {
            return base()->xCurrentTimeInt64(base(), now);
        };
    // The test hooks that swap system calls stay the machine layer's own.
    guard.iVersion = std::min(machine->iVersion, 2);
    sqlite3_vfs_register(&guard, 1);
}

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

void guardSqliteOpens()
{
    static std::once_flag once;
    std::call_once(once, installGuard);
}

QString refusedName() { return refused; }
void clearRefusedName() { refused.clear(); }
std::optional<FileIdentity> lastOpenedDatabase() { return opened; }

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
    if (expected) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || identityFrom(st) != *expected) return {};
        held.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (held.fd < 0 || ::fstat(held.fd, &st) != 0 || identityFrom(st) != *expected) return {};
        while (::flock(held.fd, LOCK_EX) != 0 && errno == EINTR) {}
        if (identityOf(path) != expected) return {};
    }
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
