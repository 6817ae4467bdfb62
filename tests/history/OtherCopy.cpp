// SPDX-License-Identifier: GPL-3.0-or-later
// Another copy of the game, as far as the history can tell:
//   history_other_copy lock FILE    holds FILE locked (BEGIN EXCLUSIVE) from "locked" on standard
//                                   output until its standard input closes
//   history_other_copy write FILE   stores typing games one after another, the count of each its
//                                   number, until it is killed; "writing" once the first is stored
//   history_other_copy store FILE N FIRST
//                                   prints "ready", waits for a line on standard input, then hands
//                                   N typing games (counts FIRST, FIRST+1, ...) to the game's own
//                                   writer one after another, each once the one before is
//                                   stored, as N game ends would; prints "stored ID MS" or
//                                   "failed MS MESSAGE" for each (MS: milliseconds from the line
//                                   to that report); exit status 0 when all were stored
//   history_other_copy dirty FILE   changes every game of FILE in a transaction it never ends,
//                                   prints "dirty" and waits to be killed: a hot journal is left
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

vantorel::GameRecord game(int32_t count)
{
    vantorel::GameRecord record;
    record.count = count;
    for (char letter = 'A'; letter <= 'Z'; ++letter) record.letter(letter) = {count, count, 0, 0, 250.0};
    record.wrongKeys = {{32, count}};
    return record;
}

int holdLocked(const QString& path, const char* begin, const char* told)
{
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(path);
        QSqlQuery lock(db);
        if (!db.open() || !lock.exec(QString::fromLatin1(begin)) ||
            (std::strcmp(told, "dirty") == 0 && !lock.exec(QStringLiteral("UPDATE games SET count = count + 1")))) {
            std::fprintf(stderr, "history_other_copy: cannot lock %s\n", qPrintable(path));
            status = 1;
        } else {
            std::puts(told);
            std::fflush(stdout);
            while (std::getchar() != EOF) {}
            lock.exec(QStringLiteral("ROLLBACK"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return status;
}

int writeForever(const QString& path)
{
    const vantorel::HistoryStore store(path);
    for (int32_t count = 1;; ++count) {
        vantorel::GameRecord record = game(count);
        const vantorel::HistoryStatus status = store.append(record);
        if (!status.ok) {
            std::fprintf(stderr, "history_other_copy: %s\n", qPrintable(status.message));
            return 1;
        }
        if (count == 1) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}

int storeGames(const QString& path, int games, int32_t first)
{
    vantorel::HistoryWriter writer(path);
    int failed = 0;
    QElapsedTimer sinceGo;
    QObject::connect(
        &writer, &vantorel::HistoryWriter::written, &writer, [&](qint64 id, const vantorel::HistoryStatus& status) {
            if (status.ok)
                std::printf("stored %lld %lld\n", static_cast<long long>(id),
                            static_cast<long long>(sinceGo.elapsed()));
            else
                std::printf("failed %lld %s\n", static_cast<long long>(sinceGo.elapsed()), qPrintable(status.message));
            failed += status.ok ? 0 : 1;
        });
    std::puts("ready");
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return 2;
    sinceGo.start();
    for (int i = 0; i < games; ++i) {
        writer.submit(game(first + i));
        writer.waitUntilWritten();
    }
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString file = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0) return holdLocked(file, "BEGIN EXCLUSIVE", "locked");
    if (argc == 3 && std::strcmp(argv[1], "dirty") == 0) return holdLocked(file, "BEGIN IMMEDIATE", "dirty");
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return writeForever(file);
    if (argc == 5 && std::strcmp(argv[1], "store") == 0)
        return storeGames(file, std::atoi(argv[3]), static_cast<int32_t>(std::atoi(argv[4])));
    std::fprintf(stderr, "usage: history_other_copy lock|write|dirty FILE | store FILE N FIRST\n");
    return 2;
}
