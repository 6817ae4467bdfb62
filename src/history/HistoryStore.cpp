// SPDX-License-Identifier: GPL-3.0-or-later
// The history file: writing and reading games (the connection and schema, the checks of the
// file's place and the failures each have a file of their own).
#include "history/HistoryStore.h"

#include "history/HistoryConnection.h"
#include "history/HistoryFailure.h"
#include "history/HistoryFilePlace.h"
#include "platform/GameClock.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

namespace vantorel {
using namespace history;
namespace {

QString gameName(GameKind game) { return QString::fromLatin1(gameKindName(game)); }

// Text that does not parse gives 0, the start of 1970, so one unreadable time does not fail the
// whole read. "1970-01-01T00:00:01.500Z" gives 1500.
int64_t utcMsFromText(const QString& text)
{
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

// Runs inside append's transaction, since one game is spread over three tables. The values are
// bound by position, so their order must follow each statement's column list.
int64_t insertGame(const Connection& c, const GameRecord& record)
{
    QSqlQuery game = c.query();
    game.prepare(QStringLiteral("INSERT INTO games (ended_utc, utc_offset_minutes, game, count, best_before, new_best,"
                                " best_not_stored) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    game.addBindValue(utcTimeText(record.playedAt.utcMs));
    game.addBindValue(record.playedAt.utcOffsetMinutes);
    game.addBindValue(gameName(record.game));
    game.addBindValue(record.count);
    game.addBindValue(record.bestBefore);
    game.addBindValue(record.newBest ? 1 : 0);
    game.addBindValue(record.bestNotStored ? 1 : 0);
    c.exec(game);
    // Taken before the letters go in: SQLite keeps the last inserted row id per connection, and
    // the next insert would replace it.
    const int64_t id = game.lastInsertId().toLongLong();

    QSqlQuery letter = c.query();
    letter.prepare(QStringLiteral("INSERT INTO letters (game_id, letter, stood, typed, dropped, scored, mean_ms)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // The statement is prepared once and bound afresh for each letter. Skipped letters have no
    // row, so selectGames leaves their figures at the defaults.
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
        // A letter without a mean is stored as NULL rather than 0, so that the read can leave
        // meanTypeMs unset.
        letter.addBindValue(f.meanTypeMs ? QVariant(*f.meanTypeMs) : QVariant(QMetaType::fromType<double>()));
        c.exec(letter);
    }

    QSqlQuery wrong = c.query();
    wrong.prepare(QStringLiteral("INSERT INTO wrong_keys (game_id, key_code, times) VALUES (?, ?, ?)"));
    for (const auto& [code, times] : record.wrongKeys) {
        wrong.addBindValue(qint64(id));
        wrong.addBindValue(int(code));
        wrong.addBindValue(times);
        c.exec(wrong);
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
    if (!q.exec(select)) c.failAsReported(q.lastError());
    while (q.next()) {
        GameRecord r;
        r.id = q.value(0).toLongLong();
        r.playedAt.utcMs = utcMsFromText(q.value(1).toString());
        r.playedAt.utcOffsetMinutes = q.value(2).toInt();
        r.game = gameKindNamed(q.value(3).toString().toStdString()).value_or(GameKind::Typing);
        r.count = q.value(4).toInt();
        r.bestBefore = q.value(5).toInt();
        r.newBest = q.value(6).toInt() != 0;
        games.push_back(std::move(r));
    }
    if (q.lastError().isValid()) c.failAsReported(q.lastError());

    // The games whose figures are read: all, or the newest figuresOfLast of each game (the
    // games are newest first here).
    std::unordered_map<int64_t, GameRecord*> byId;
    std::map<GameKind, int> takenOf;
    for (GameRecord& r : games) {
        int& taken = takenOf[r.game];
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
        c.failAsReported(letters.lastError());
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
    if (letters.lastError().isValid()) c.failAsReported(letters.lastError());

    QSqlQuery wrong = c.query();
    if (!wrong.exec(QStringLiteral("SELECT game_id, key_code, times FROM wrong_keys") + which))
        c.failAsReported(wrong.lastError());
    while (wrong.next()) {
        const auto game = byId.find(wrong.value(0).toLongLong());
        if (game == byId.end()) continue;
        game->second->wrongKeys[static_cast<uint16_t>(wrong.value(1).toInt())] = wrong.value(2).toInt();
    }
    if (wrong.lastError().isValid()) c.failAsReported(wrong.lastError());
    std::reverse(games.begin(), games.end());  // oldest first, now that nothing points into them
    return games;
}

}  // namespace

// 1500 gives "1970-01-01T00:00:01.500Z". The fixed width makes text order match time order for
// four-digit years.
QString utcTimeText(int64_t utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

HistoryStore::HistoryStore(QString path) : HistoryStore(std::move(path), Options()) {}
HistoryStore::HistoryStore(QString path, Options options) : path_(std::move(path)), options_(options) {}

HistoryStatus HistoryStore::append(GameRecord& record) const
{
    // Lives outside the rounds, so the success of a later round can still report the file set
    // aside in an earlier one.
    QString notice;
    try {
        // A later round writes into the new file that replaced a file set aside (by this copy
        // of the game or by another one meanwhile).
        for (int round = 0; round < 3; ++round) {
            // Declared outside the inner try so that its handler can pass it to setAside; it is
            // still empty when the exception came before identity() was reached.
            std::optional<FileIdentity> file;
            try {
                checkPlace(path_);
                // Belongs to the inner try, so it is destroyed before the handler runs and does
                // not hold the file while that is set aside.
                Connection c;
                c.open(path_, options_);
                file = c.identity();
                // The whole file's check, once per run, under a read lock only.
                isOurs(c, true);
                int64_t id = 0;
                // IMMEDIATE takes the write lock at the start; a plain BEGIN would wait until the
                // first write, and another copy could change the file between the version check
                // and the insert.
                inTransaction(c, QStringLiteral("BEGIN IMMEDIATE"), [&] {
                    // Holding the write lock now: another copy may have made or changed the file
                    // since, and nothing changes it from here on.
                    const int version = isOurs(c, false) ? schemaVersion(c) : 0;
                    // The schema must be current before the insert: a version 1 file lacks
                    // best_not_stored, which insertGame names.
                    if (version == 0)
                        createSchema(c);
                    else if (version < kSchemaVersion)
                        upgradeSchema(c, version);
                    id = insertGame(c, record);
                });
                // Set only after the transaction has come through, so a failed store leaves the
                // record's id as it was.
                record.id = id;
                return {true, notice};
            } catch (const MustSetAside& stranger) {
                // One notice per call: a second file to set aside after that ends the store. The
                // throw leaves the inner handler and is caught by the outer StoreFailure handler.
                if (!notice.isEmpty()) throw StoreFailure{Trouble::Other};
                const QString aside = setAside(path_, stranger.what, record.playedAt, file);
                // An empty name leaves no notice, and the next round simply tries again.
                if (!aside.isEmpty()) notice = setAsideNotice(path_, stranger.what, aside);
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
    // Reached when all three rounds ended in MustSetAside and none stored the game.
    return writeFailed(path_, why(StoreFailure{Trouble::Other}));
}

HistoryRead HistoryStore::read(int lastGames, int figuresOfLast) const
{
    HistoryRead result;
    result.status = readHistory(path_, options_, wallClockNow,
                                [&](const Connection& c) { result.games = selectGames(c, lastGames, figuresOfLast); });
    // A message on an ok status also means there is no history to show, and a failed read may have
    // left games behind, so both cases return an empty list.
    if (!result.status.ok || !result.status.message.isEmpty()) result.games.clear();
    return result;
}

}  // namespace vantorel
