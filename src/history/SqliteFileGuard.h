// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite file guard: a file system layer of SQLite's (a VFS) over the machine's own, through
// which the history's files are opened, so that nothing SQLite would block on is ever opened.
#pragma once

#include "history/HistoryFilePlace.h"

#include <QString>
#include <memory>
#include <optional>

namespace vantorel::history {

struct GuardLayer;  // the layer as SQLite sees it (SqliteFileGuard.cpp)

// What one guard saw of the opens it let through or refused.
struct FileGuardReport {
    // The file name (no folder) it refused last; empty when it has refused none.
    QString refusedName;
    // The database file (device and inode) its last open of a database opened.
    std::optional<FileIdentity> openedDatabase;
};

// The guard of one SQLite connection: a FIFO, socket, device or folder, or a link that points
// nowhere, at any name SQLite opens or removes through it (the database, its journal, its
// write-ahead log and the log's index) is refused without being opened, so no open can block on
// it and nothing is made at a link's far end; SQLite then fails with "cannot open" (or "cannot
// remove") and report() says which name. Every other call goes to the machine's layer
// unchanged. Registered with SQLite under a name of its own while it lives; a connection opens
// through it with the URI uriFor() gives (and SQLITE_OPEN_URI), and must be closed before the
// guard goes. Used by one thread at a time, as the connection is.
class SqliteFileGuard {
public:
    SqliteFileGuard();
    ~SqliteFileGuard();
    SqliteFileGuard(const SqliteFileGuard&) = delete;
    SqliteFileGuard& operator=(const SqliteFileGuard&) = delete;

    // The SQLite URI that opens the file at `path` (as SQLite would take the path itself)
    // through this guard.
    QString uriFor(const QString& path) const;
    const FileGuardReport& report() const { return report_; }
    void clearReport() { report_ = {}; }

private:
    FileGuardReport report_;
    std::unique_ptr<GuardLayer> layer_;
};

// Makes the same checks SQLite's default file system layer for the process, once (safe to call
// from any thread): an open that names no guard of its own passes them too, without a report.
void guardSqliteOpens();

}  // namespace vantorel::history
