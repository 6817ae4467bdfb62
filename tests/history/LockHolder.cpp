// Another copy of the game, as far as the history can tell: holds History.sqlite locked
// (BEGIN EXCLUSIVE) from "locked" on standard output until its standard input closes.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_lock_holder FILE\n");
        return 2;
    }
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        QSqlQuery lock(db);
        if (!db.open() || !lock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            std::fprintf(stderr, "history_lock_holder: cannot lock %s\n", argv[1]);
            status = 1;
        } else {
            std::puts("locked");
            std::fflush(stdout);
            while (std::getchar() != EOF) {}
            lock.exec(QStringLiteral("ROLLBACK"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return status;
}
