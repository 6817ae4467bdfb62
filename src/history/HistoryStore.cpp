// SPDX-License-Identifier: GPL-3.0-or-later
// The history file through Qt SQL's SQLite driver: schema, checks, writing and reading games.
#include "history/HistoryStore.h"

#include "platform/GameClock.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace vantorel {
namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// The schema of version 1: a row per game, a row per letter that stood in it, a row per wrong key.
const char* const kCreateSchema[] = {
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " ended_utc TEXT NOT NULL,"
    " utc_offset_minutes INTEGER NOT NULL,"
    " game TEXT NOT NULL CHECK (game IN ('typing', 'hitting')),"
    " count INTEGER NOT NULL,"
    " best_before INTEGER NOT NULL,"
    " new_best INTEGER NOT NULL CHECK (new_best IN (0, 1)))",
    "CREATE TABLE letters ("
    " game_id INTEGER NOT NULL REFERENCES games (id),"
    " letter TEXT NOT NULL CHECK (length(letter) = 1 AND letter BETWEEN 'A' AND 'Z'),"
    " stood INTEGER NOT NULL,"
    " typed INTEGER NOT NULL,"
    " dropped INTEGER NOT NULL,"
    " scored INTEGER NOT NULL,"
    " mean_ms REAL,"
    " PRIMARY KEY (game_id, letter)) WITHOUT ROWID",
    "CREATE TABLE wrong_keys ("
    " game_id INTEGER NOT NULL REFERENCES games (id),"
    " key_code INTEGER NOT NULL,"
    " times INTEGER NOT NULL,"
    " PRIMARY KEY (game_id, key_code)) WITHOUT ROWID",
};

// The columns each table must have, in order, for the file to be this history.
const std::pair<const char*, QStringList> kTables[] = {
    {"games", {"id", "ended_utc", "utc_offset_minutes", "game", "count", "best_before", "new_best"}},
    {"letters", {"game_id", "letter", "stood", "typed", "dropped", "scored", "mean_ms"}},
    {"wrong_keys", {"game_id", "key_code", "times"}},
};

// Why an operation could not be done; raised inside this file, turned into a status at its edge.
enum class Trouble { Busy, Full, Denied, Folder, NotAFile, NoFolder, Missing, NoDriver, NoMemory, Io, Other };
struct StoreFailure {
    Trouble trouble;
    int code = 0;  // SQLite's extended result code, where there is one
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

// An SQLite error, by its primary result code (Qt reports the extended one).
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

// What is at the path before SQLite opens it. SQLite would block on a FIFO and would make a
// file at the far end of a link that points nowhere; only a regular file, or none at all in an
// existing folder, is handed to it. Returns whether the file exists.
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

// One SQLite connection of the calling thread, removed again when it goes.
class Connection {
public:
    Connection()
    {
        static QAtomicInteger<quint64> serial;
        name_ = QStringLiteral("vantorel-history-%1").arg(serial.fetchAndAddRelaxed(1));
    }
    ~Connection()
    {
        if (!db_.isValid()) return;
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const QString& path, const HistoryStore::Options& options)
    {
        if (!QSqlDatabase::isDriverAvailable(kDriver)) throw StoreFailure{Trouble::NoDriver};
        db_ = QSqlDatabase::addDatabase(kDriver, name_);
        db_.setDatabaseName(path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
        if (!db_.open()) raise(db_.lastError());
        if (options.maxPageCount > 0) run(QStringLiteral("PRAGMA max_page_count = %1").arg(options.maxPageCount));
    }

    QSqlQuery query() const
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        return q;
    }
    void run(const QString& statement) const
    {
        QSqlQuery q = query();
        if (!q.exec(statement)) raise(q.lastError());
    }
    QVariant value(const QString& statement) const
    {
        QSqlQuery q = query();
        if (!q.exec(statement)) raise(q.lastError());
        if (q.next()) return q.value(0);
        if (q.lastError().isValid()) raise(q.lastError());
        return QVariant();
    }
    QStringList column(const QString& statement) const
    {
        QSqlQuery q = query();
        if (!q.exec(statement)) raise(q.lastError());
        QStringList values;
        while (q.next()) values << q.value(0).toString();
        if (q.lastError().isValid()) raise(q.lastError());
        return values;
    }

private:
    QString name_;
    QSqlDatabase db_;
};

// Runs a transaction's statements; anything that escapes rolls it back (SQLite may have done so
// already, after a full disk, so a failing rollback is no news).
template <typename Work> void inTransaction(const Connection& c, const QString& begin, Work&& work)
{
    c.run(begin);
    try {
        work();
        c.run(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback = c.query();
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Whether the opened file is this history (true), or a new, empty database (false); raises
// MustSetAside when it is neither. `wholeFile` checks every page, as before a write, so that no
// game is added to a file already damaged; a read finds damage in the pages it reads.
bool isOurs(const Connection& c, bool wholeFile)
{
    const int version = c.value(QStringLiteral("PRAGMA user_version")).toInt();
    if (version > HistoryStore::kSchemaVersion) throw MustSetAside{Stranger::Newer};
    if (version < 0) throw MustSetAside{Stranger::Damaged};
    if (wholeFile && c.column(QStringLiteral("PRAGMA quick_check(1)")) != QStringList{QStringLiteral("ok")})
        throw MustSetAside{Stranger::Damaged};
    if (version == 0) {
        // A database of something else, which this program never made.
        if (c.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0)
            throw MustSetAside{Stranger::Damaged};
        return false;
    }
    for (const auto& [table, columns] : kTables)
        if (c.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QLatin1String(table))) != columns)
            throw MustSetAside{Stranger::Damaged};
    // A copy of the file that a tool switched to write-ahead logging goes back to one file.
    const QString mode = c.value(QStringLiteral("PRAGMA journal_mode")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        c.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    return true;
}

void createSchema(const Connection& c)
{
    for (const char* statement : kCreateSchema) c.run(QString::fromLatin1(statement));
    c.run(QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kSchemaVersion));
}

QString gameName(GameKind game)
{
    return game == GameKind::Typing ? QStringLiteral("typing") : QStringLiteral("hitting");
}

int64_t utcMsFromText(const QString& text)
{
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

void exec(QSqlQuery& q)
{
    if (!q.exec()) raise(q.lastError());
}

int64_t insertGame(const Connection& c, const GameRecord& record)
{
    QSqlQuery game = c.query();
    game.prepare(QStringLiteral("INSERT INTO games (ended_utc, utc_offset_minutes, game, count, best_before, new_best)"
                                " VALUES (?, ?, ?, ?, ?, ?)"));
    game.addBindValue(utcTimeText(record.playedAt.utcMs));
    game.addBindValue(record.playedAt.utcOffsetMinutes);
    game.addBindValue(gameName(record.game));
    game.addBindValue(record.count);
    game.addBindValue(record.bestBefore);
    game.addBindValue(record.newBest ? 1 : 0);
    exec(game);
    const int64_t id = game.lastInsertId().toLongLong();

    QSqlQuery letter = c.query();
    letter.prepare(QStringLiteral("INSERT INTO letters (game_id, letter, stood, typed, dropped, scored, mean_ms)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < record.letters.size(); ++i) {
        const LetterFigures& f = record.letters[i];
        // A letter that never stood did nothing else either.
        if (f == LetterFigures{}) continue;
        letter.addBindValue(qint64(id));
        letter.addBindValue(QString(QChar(char16_t(u'A' + i))));
        letter.addBindValue(f.stood);
        letter.addBindValue(f.typed);
        letter.addBindValue(f.dropped);
        letter.addBindValue(f.scored);
        letter.addBindValue(f.meanTypeMs ? QVariant(*f.meanTypeMs) : QVariant(QMetaType::fromType<double>()));
        exec(letter);
    }

    QSqlQuery wrong = c.query();
    wrong.prepare(QStringLiteral("INSERT INTO wrong_keys (game_id, key_code, times) VALUES (?, ?, ?)"));
    for (const auto& [code, times] : record.wrongKeys) {
        wrong.addBindValue(qint64(id));
        wrong.addBindValue(int(code));
        wrong.addBindValue(times);
        exec(wrong);
    }
    return id;
}

std::vector<GameRecord> selectGames(const Connection& c, int lastGames, int figuresOfLast)
{
    std::vector<GameRecord> games;
    QSqlQuery q = c.query();
    QString select = QStringLiteral("SELECT id, ended_utc, utc_offset_minutes, game, count, best_before, new_best"
                                    " FROM games ORDER BY id DESC");
    if (lastGames > 0) select += QStringLiteral(" LIMIT %1").arg(lastGames);
    if (!q.exec(select)) raise(q.lastError());
    while (q.next()) {
        GameRecord r;
        r.id = q.value(0).toLongLong();
        r.playedAt.utcMs = utcMsFromText(q.value(1).toString());
        r.playedAt.utcOffsetMinutes = q.value(2).toInt();
        r.game = q.value(3).toString() == QLatin1String("hitting") ? GameKind::Hitting : GameKind::Typing;
        r.count = q.value(4).toInt();
        r.bestBefore = q.value(5).toInt();
        r.newBest = q.value(6).toInt() != 0;
        games.push_back(std::move(r));
    }
    if (q.lastError().isValid()) raise(q.lastError());

    // The games whose figures are read: all, or the newest figuresOfLast of each game (the
    // games are newest first here).
    std::unordered_map<int64_t, GameRecord*> byId;
    int typing = 0, hitting = 0;
    for (GameRecord& r : games) {
        int& taken = r.game == GameKind::Typing ? typing : hitting;
        if (figuresOfLast > 0 && taken == figuresOfLast) continue;
        ++taken;
        byId.emplace(r.id, &r);
    }
    if (byId.empty()) return games;  // no games at all
    QStringList ids;
    for (const auto& entry : byId) ids << QString::number(entry.first);
    const QString which = QStringLiteral(" WHERE game_id IN (") + ids.join(u',') + QStringLiteral(")");

    QSqlQuery letters = c.query();
    if (!letters.exec(QStringLiteral("SELECT game_id, letter, stood, typed, dropped, scored, mean_ms FROM letters") +
                      which))
        raise(letters.lastError());
    while (letters.next()) {
        const auto game = byId.find(letters.value(0).toLongLong());
        const QString name = letters.value(1).toString();
        if (game == byId.end() || name.size() != 1 || name[0] < u'A' || name[0] > u'Z') continue;
        LetterFigures& f = game->second->letter(static_cast<char>(name[0].unicode()));
        f.stood = letters.value(2).toInt();
        f.typed = letters.value(3).toInt();
        f.dropped = letters.value(4).toInt();
        f.scored = letters.value(5).toInt();
        if (!letters.value(6).isNull()) f.meanTypeMs = letters.value(6).toDouble();
    }
    if (letters.lastError().isValid()) raise(letters.lastError());

    QSqlQuery wrong = c.query();
    if (!wrong.exec(QStringLiteral("SELECT game_id, key_code, times FROM wrong_keys") + which))
        raise(wrong.lastError());
    while (wrong.next()) {
        const auto game = byId.find(wrong.value(0).toLongLong());
        if (game == byId.end()) continue;
        game->second->wrongKeys[static_cast<uint16_t>(wrong.value(1).toInt())] = wrong.value(2).toInt();
    }
    if (wrong.lastError().isValid()) raise(wrong.lastError());
    std::reverse(games.begin(), games.end());  // oldest first, now that nothing points into them
    return games;
}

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

// Renames the file out of the way, to a name no file has yet, stamped with the local time `now`;
// returns that name. (SQLite has dealt with any journal of the old file while opening it; a new,
// empty file takes none.)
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

}  // namespace

QString utcTimeText(int64_t utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

HistoryStore::HistoryStore(QString path) : HistoryStore(std::move(path), Options()) {}
HistoryStore::HistoryStore(QString path, Options options) : path_(std::move(path)), options_(options) {}

HistoryStatus HistoryStore::append(GameRecord& record) const
{
    QString notice;
    try {
        // The second round writes into the new file that replaced a file set aside.
        for (int round = 0; round < 2; ++round) {
            try {
                checkPlace(path_);
                Connection c;
                c.open(path_, options_);
                isOurs(c, true);
                int64_t id = 0;
                inTransaction(c, QStringLiteral("BEGIN IMMEDIATE"), [&] {
                    // Another copy of the game may have made the file meanwhile.
                    if (c.value(QStringLiteral("PRAGMA user_version")).toInt() == 0) createSchema(c);
                    id = insertGame(c, record);
                });
                record.id = id;
                return {true, notice};
            } catch (const MustSetAside& stranger) {
                if (round > 0) throw StoreFailure{Trouble::Other};
                notice = setAsideNotice(path_, stranger.what, setAside(path_, stranger.what, record.playedAt));
            }
        }
    } catch (const StoreFailure& failure) {
        return writeFailed(path_, why(failure));
    } catch (const SetAsideFailed& stuck) {
        return setAsideFailed(path_, why(stuck.failure));
    } catch (const std::bad_alloc&) {
        return writeFailed(path_, why(StoreFailure{Trouble::NoMemory}));
    } catch (...) {
        return writeFailed(path_, why(StoreFailure{Trouble::Other}));
    }
    return writeFailed(path_, why(StoreFailure{Trouble::Other}));
}

HistoryRead HistoryStore::read(int lastGames, int figuresOfLast) const
{
    HistoryRead result;
    try {
        try {
            if (!checkPlace(path_)) return result;
            Connection c;
            c.open(path_, options_);
            if (!isOurs(c, false)) return result;
            inTransaction(c, QStringLiteral("BEGIN"), [&] { result.games = selectGames(c, lastGames, figuresOfLast); });
        } catch (const MustSetAside& stranger) {
            result.games.clear();
            result.status.message =
                setAsideNotice(path_, stranger.what, setAside(path_, stranger.what, wallClockNow()));
        }
    } catch (const StoreFailure& failure) {
        result.games.clear();
        result.status = readFailed(path_, why(failure));
    } catch (const SetAsideFailed& stuck) {
        result.games.clear();
        result.status = setAsideFailed(path_, why(stuck.failure));
    } catch (const std::bad_alloc&) {
        result.games.clear();
        result.status = readFailed(path_, why(StoreFailure{Trouble::NoMemory}));
    } catch (...) {
        result.games.clear();
        result.status = readFailed(path_, why(StoreFailure{Trouble::Other}));
    }
    return result;
}

}  // namespace vantorel
