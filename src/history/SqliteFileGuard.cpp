// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite file guard: each connection's own file system layer, and the process's default.
#include "history/SqliteFileGuard.h"

#include "history/HistoryLog.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>

namespace vantorel::history {

// The layer SQLite calls: the machine's own, with every open and removal of a name looked at
// first. pAppData points back at this, so each call finds its guard's report.
struct GuardLayer {
    sqlite3_vfs vfs{};
    sqlite3_vfs* machine = nullptr;
    FileGuardReport* report = nullptr;  // none for the process's default layer
    std::string name;
};

namespace {

GuardLayer& layerOf(sqlite3_vfs* vfs) { return *static_cast<GuardLayer*>(vfs->pAppData); }
sqlite3_vfs* machineOf(sqlite3_vfs* vfs) { return layerOf(vfs).machine; }

// What stands at a refused name, in a few words for the log.
const char* whatStandsAt(const char* name)
{
    struct stat st;
    if (::lstat(name, &st) != 0) return errno == ELOOP ? "a loop of links" : "nothing that can be looked at";
    if (S_ISLNK(st.st_mode)) return "a link to nowhere or to something that is not a file";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    return "something that is not a regular file";
}

bool refuse(GuardLayer& layer, const char* name)
{
    const QString fileName = QFileInfo(QFile::decodeName(name)).fileName();
    qCInfo(historyLog).noquote() << "file guard: refused" << fileName << "-" << whatStandsAt(name);
    if (layer.report) layer.report->refusedName = fileName;
    return false;
}

bool mayOpen(GuardLayer& layer, const char* name, int flags)
{
    if (!regularOrNone(name)) return refuse(layer, name);
    if (flags & SQLITE_OPEN_MAIN_DB)
        for (const char* suffix : kSideSuffixes)
            if (const std::string side = std::string(name) + suffix; !regularOrNone(side.c_str()))
                return refuse(layer, side.c_str());
    return true;
}

int guardedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    GuardLayer& layer = layerOf(vfs);
    if (name && !mayOpen(layer, name, flags)) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    const int result = layer.machine->xOpen(layer.machine, name, file, flags, outFlags);
    if (result == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB) && layer.report)
        if (struct stat st; ::stat(name, &st) == 0)
            layer.report->openedDatabase = FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return result;
}

int guardedDelete(sqlite3_vfs* vfs, const char* name, int syncFolder)
{
    GuardLayer& layer = layerOf(vfs);
    if (!regularOrNone(name)) {
        refuse(layer, name);
        return SQLITE_IOERR_DELETE;
    }
    return layer.machine->xDelete(layer.machine, name, syncFolder);
}

// The machine's layer and a guard over it that is no connection's: SQLite's default, once.
struct Process {
    sqlite3_vfs* machine = nullptr;
    GuardLayer defaultGuard;
};

void makeLayer(GuardLayer& layer, sqlite3_vfs* machine, std::string name, FileGuardReport* report)
{
    layer.machine = machine;
    layer.report = report;
    layer.name = std::move(name);
    sqlite3_vfs& vfs = layer.vfs;
    vfs = *machine;
    vfs.pNext = nullptr;
    vfs.zName = layer.name.c_str();
    vfs.pAppData = &layer;
    vfs.xOpen = guardedOpen;
    vfs.xDelete = guardedDelete;
    vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
        return machineOf(v)->xAccess(machineOf(v), name, flags, out);
    };
    vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
        return machineOf(v)->xFullPathname(machineOf(v), name, size, out);
    };
    vfs.xDlOpen = [](sqlite3_vfs* v, const char* name) { return machineOf(v)->xDlOpen(machineOf(v), name); };
    vfs.xDlError = [](sqlite3_vfs* v, int size, char* out) { machineOf(v)->xDlError(machineOf(v), size, out); };
    vfs.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
        return machineOf(v)->xDlSym(machineOf(v), handle, symbol);
    };
    vfs.xDlClose = [](sqlite3_vfs* v, void* handle) { machineOf(v)->xDlClose(machineOf(v), handle); };
    vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
        return machineOf(v)->xRandomness(machineOf(v), size, out);
    };
    vfs.xSleep = [](sqlite3_vfs* v, int micro) { return machineOf(v)->xSleep(machineOf(v), micro); };
    vfs.xCurrentTime = [](sqlite3_vfs* v, double* now) { return machineOf(v)->xCurrentTime(machineOf(v), now); };
    vfs.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
        return machineOf(v)->xGetLastError(machineOf(v), size, out);
    };
    if (machine->iVersion >= 2 && machine->xCurrentTimeInt64)
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* now) {
            return machineOf(v)->xCurrentTimeInt64(machineOf(v), now);
        };
    // The test hooks that swap system calls stay the machine layer's own.
    vfs.iVersion = std::min(machine->iVersion, 2);
}

Process& process()
{
    static Process made;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        made.machine = sqlite3_vfs_find(nullptr);
        if (!made.machine) return;
        makeLayer(made.defaultGuard, made.machine, "vantorel-guard", nullptr);
        sqlite3_vfs_register(&made.defaultGuard.vfs, 1);
    });
    return made;
}

}  // namespace

void guardSqliteOpens() { process(); }

SqliteFileGuard::SqliteFileGuard()
{
    static QAtomicInteger<quint64> serial;
    sqlite3_vfs* const machine = process().machine;
    if (!machine) return;
    layer_ = std::make_unique<GuardLayer>();
    makeLayer(*layer_, machine, "vantorel-guard-" + std::to_string(serial.fetchAndAddRelaxed(1)), &report_);
    sqlite3_vfs_register(&layer_->vfs, 0);
}

SqliteFileGuard::~SqliteFileGuard()
{
    if (layer_) sqlite3_vfs_unregister(&layer_->vfs);
}

QString SqliteFileGuard::uriFor(const QString& path) const
{
    // The bytes SQLite would have been given, with what a URI gives a meaning of its own
    // escaped; an absolute path behind an empty authority, so that "//" starts no host name.
    const QByteArray bytes = path.toUtf8();
    QByteArray uri = bytes.startsWith('/') ? QByteArrayLiteral("file://") : QByteArrayLiteral("file:");
    for (const char c : bytes) {
        if (c == '%' || c == '?' || c == '#')
            uri += '%' + QByteArray::number(static_cast<uchar>(c), 16).toUpper();
        else
            uri += c;
    }
    // Without a layer of its own (no machine layer found) SQLite's default serves.
    if (layer_) uri += "?vfs=" + QByteArray::fromStdString(layer_->name);
    return QString::fromUtf8(uri);
}

}  // namespace vantorel::history
