// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's read of the history: the columns of counts, the recent letters and the
// last games, each an aggregate query, so nothing grows with the number of games but the time.
#include "history/HistoryReader.h"

#include "history/HistoryConnection.h"
#include "history/HistoryFailure.h"
#include "history/HistoryFilePlace.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <new>
#include <utility>

namespace vantorel {
using namespace history;
namespace {

struct Cancelled {};

const QString kTypingName = QString::fromLatin1(gameKindName(GameKind::Typing));
const QString kHittingName = QString::fromLatin1(gameKindName(GameKind::Hitting));
const QString kPracticeName = QString::fromLatin1(gameKindName(GameKind::Practice));

void checkCancel(const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load(std::memory_order_relaxed)) throw Cancelled{};
}

// The columns of one game. Game numbers are counted by the games' ids from the oldest: the
// store numbers games 1, 2, 3 ... as it adds them and never removes one. Each column is one
// range scan of the table by id, so SQLite sorts nothing and holds one row at a time.
std::vector<CountColumn> countColumns(const Connection& c, const QString& game, int64_t firstId, int64_t lastId,
                                      int64_t perColumn, const std::atomic<bool>* cancel)
{
    std::vector<CountColumn> columns;
    QSqlQuery q = c.query();
    q.prepare(QStringLiteral("SELECT count(*), min(count), max(count),"
                             " max(CASE WHEN new_best THEN count ELSE best_before END)"
                             " FROM games WHERE id BETWEEN ? AND ? AND game = ?"));
    for (int64_t first = firstId; first <= lastId; first += perColumn) {
        checkCancel(cancel);
        const int64_t last = std::min(lastId, first + perColumn - 1);
        q.addBindValue(qint64(first));
        q.addBindValue(qint64(last));
        q.addBindValue(game);
        c.exec(q);
        if (!q.next()) c.failAsReported(q.lastError());
        const int64_t games = q.value(0).toLongLong();
        if (games > 0)
            columns.push_back({first - firstId + 1, last - firstId + 1, games, q.value(1).toInt(), q.value(2).toInt(),
                               q.value(3).toInt()});
        q.finish();
    }
    return columns;
}

// The sums of each letter over the last `recent` games of the games named `games` (one or two),
// after skipping the newest `skip` of them; returns how many games that was.
int recentLetters(const Connection& c, const QStringList& names, int recent, int skip,
                  std::array<LetterTotals, 26>& letters)
{
    const QString last = QStringLiteral("SELECT id FROM games WHERE game IN (?, ?) ORDER BY id DESC LIMIT ? OFFSET ?");
    const auto bind = [&](QSqlQuery& q) {
        q.addBindValue(names.value(0));
        q.addBindValue(names.value(names.size() - 1));
        q.addBindValue(recent);
        q.addBindValue(skip);
    };
    QSqlQuery games = c.query();
    games.prepare(QStringLiteral("SELECT count(*) FROM (") + last + QStringLiteral(")"));
    bind(games);
    c.exec(games);
    if (!games.next()) c.failAsReported(games.lastError());
    const int found = games.value(0).toInt();
    games.finish();

    QSqlQuery q = c.query();
    q.prepare(QStringLiteral("SELECT letter, sum(stood), sum(typed), sum(dropped), sum(scored),"
                             " sum(CASE WHEN typed > 0 AND mean_ms IS NOT NULL THEN mean_ms * typed ELSE 0 END)"
                             " FROM letters WHERE game_id IN (") +
              last + QStringLiteral(") GROUP BY letter"));
    bind(q);
    c.exec(q);
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name.size() != 1 || name[0] < u'A' || name[0] > u'Z') continue;
        LetterTotals& t = letters[static_cast<size_t>(name[0].unicode() - u'A')];
        t.stood = q.value(1).toLongLong();
        t.typed = q.value(2).toLongLong();
        t.dropped = q.value(3).toLongLong();
        t.scored = q.value(4).toLongLong();
        t.typedMs = q.value(5).toDouble();
    }
    if (q.lastError().isValid()) c.failAsReported(q.lastError());
    return found;
}

std::vector<GameRow> lastGames(const Connection& c, int count)
{
    std::vector<GameRow> rows;
    QSqlQuery q = c.query();
    q.prepare(QStringLiteral("SELECT id, ended_utc, utc_offset_minutes, game, count, best_before, new_best,"
                             " (SELECT coalesce(sum(times), 0) FROM wrong_keys WHERE game_id = games.id)"
                             " FROM games ORDER BY id DESC LIMIT ?"));
    q.addBindValue(count);
    c.exec(q);
    while (q.next()) {
        GameRow r;
        r.id = q.value(0).toLongLong();
        const QDateTime at = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        r.playedAt.utcMs = at.isValid() ? at.toMSecsSinceEpoch() : 0;
        r.playedAt.utcOffsetMinutes = q.value(2).toInt();
        r.game = gameKindNamed(q.value(3).toString().toStdString()).value_or(GameKind::Typing);
        r.count = q.value(4).toInt();
        r.bestBefore = q.value(5).toInt();
        r.newBest = q.value(6).toInt() != 0;
        r.wrongKeys = q.value(7).toLongLong();
        rows.push_back(r);
    }
    if (q.lastError().isValid()) c.failAsReported(q.lastError());
    return rows;
}

void summarize(const Connection& c, const HistoryReader::Request& request, const std::atomic<bool>* cancel,
               HistorySummary& s)
{
    const QVariant first = c.value(QStringLiteral("SELECT min(id) FROM games"));
    if (first.isNull()) return;  // no games
    const QStringList typed = {kTypingName, kPracticeName};
    if (request.typingLettersOnly) {
        s.typing.recentGames = recentLetters(c, typed, request.recentGames, 0, s.typing.recentLetters);
        return;
    }
    const int64_t firstId = first.toLongLong();
    const int64_t lastId = c.value(QStringLiteral("SELECT max(id) FROM games")).toLongLong();
    const int64_t span = lastId - firstId + 1;
    const int64_t columns = std::max(1, request.columns);
    s.gamesPerColumn = std::max<int64_t>(1, (span + columns - 1) / columns);
    s.typing.columns = countColumns(c, kTypingName, firstId, lastId, s.gamesPerColumn, cancel);
    s.hitting.columns = countColumns(c, kHittingName, firstId, lastId, s.gamesPerColumn, cancel);
    s.practice.columns = countColumns(c, kPracticeName, firstId, lastId, s.gamesPerColumn, cancel);
    for (const GameSummary* g : {&s.typing, &s.hitting, &s.practice})
        for (const CountColumn& column : g->columns) s.games += column.games;
    checkCancel(cancel);
    s.typing.recentGames = recentLetters(c, typed, request.recentGames, 0, s.typing.recentLetters);
    s.typing.earlierGames = recentLetters(c, typed, request.recentGames, request.recentGames, s.typing.earlierLetters);
    s.hitting.recentGames = recentLetters(c, {kHittingName}, request.recentGames, 0, s.hitting.recentLetters);
    s.lastGames = lastGames(c, request.lastGames);
}

}  // namespace

HistoryReader::HistoryReader(QString path, HistoryStore::Options options) : path_(std::move(path)), options_(options) {}

HistorySummary HistoryReader::read(const Request& request, const std::atomic<bool>* cancel) const
{
    HistorySummary result;
    bool cancelled = false;
    const HistoryStatus status = readHistory(
        path_, options_, [&] { return request.now; },
        [&](const Connection& c) {
            try {
                summarize(c, request, cancel, result);
            } catch (const Cancelled&) {
                cancelled = true;  // the read transaction ends as usual; nothing of it is kept
            }
        });
    if (cancelled || !status.ok || !status.message.isEmpty()) result = HistorySummary();
    // A cancelled read says nothing: the window that asked for it is going.
    result.status = cancelled ? HistoryStatus{false, QString()} : status;
    return result;
}

}  // namespace vantorel
