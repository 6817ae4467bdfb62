// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a large History.sqlite for the benchmarks: GAMES plausible games in the history's schema.
//
//   bench_make_history FILE GAMES [SEED]
//
// FILE must not exist yet. The schema is the program's own (history::createSchema). A pool of
// games is played by the simulated player of the tests (tests/support/SampleHistory.h): 400
// typing and 200 hitting games at every skill; the GAMES games then take their figures (count,
// letters, wrong keys) from a pool game picked by a hash of their number, two typing games to a
// hitting game as the samples do, 90-330 s apart from 2026-12-20 20:00 in Japan backwards, so the
// newest game ends there. Each game's best before it is carried from the preset records (35, 25)
// through the games before it, as the game stores it. All of it is made inside SQLite in one
// transaction: 10^6 games (about 26 million letter rows, a file of 640 MiB) take about 25 s.
#include "history/HistoryConnection.h"
#include "history/HistoryStore.h"
#include "support/SampleHistory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <chrono>
#include <cstdio>
#include <exception>

using namespace vantorel;

namespace {

constexpr int kTypingPool = 400;
constexpr int kHittingPool = 200;

void insertPoolGame(const history::Connection& c, int pool, const GameRecord& game)
{
    QSqlQuery q = c.query();
    q.prepare(QStringLiteral("INSERT INTO pool_games (pool, game, count) VALUES (?, ?, ?)"));
    q.addBindValue(pool);
    q.addBindValue(game.game == GameKind::Typing ? QStringLiteral("typing") : QStringLiteral("hitting"));
    q.addBindValue(game.count);
    c.exec(q);
    QSqlQuery letter = c.query();
    letter.prepare(QStringLiteral("INSERT INTO pool_letters VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (char l = 'A'; l <= 'Z'; ++l) {
        const LetterFigures& f = game.letter(l);
        if (f == LetterFigures{}) continue;
        letter.addBindValue(pool);
        letter.addBindValue(QString(QChar(l)));
        letter.addBindValue(f.stood);
        letter.addBindValue(f.typed);
        letter.addBindValue(f.dropped);
        letter.addBindValue(f.scored);
        letter.addBindValue(f.meanTypeMs ? QVariant(*f.meanTypeMs) : QVariant(QMetaType::fromType<double>()));
        c.exec(letter);
    }
    QSqlQuery wrong = c.query();
    wrong.prepare(QStringLiteral("INSERT INTO pool_wrong_keys VALUES (?, ?, ?)"));
    for (const auto& [code, times] : game.wrongKeys) {
        wrong.addBindValue(pool);
        wrong.addBindValue(int(code));
        wrong.addBindValue(times);
        c.exec(wrong);
    }
}

void make(const QString& path, qint64 games, uint32_t seed)
{
    history::Connection c;
    c.open(path, HistoryStore::Options());
    c.run(QStringLiteral("PRAGMA journal_mode = OFF"));  // a new file: nothing to undo on failure
    c.run(QStringLiteral("PRAGMA synchronous = OFF"));
    c.run(QStringLiteral("PRAGMA temp_store = MEMORY"));
    c.run(QStringLiteral("PRAGMA cache_size = -262144"));  // 256 MiB
    history::createSchema(c);
    c.run(QStringLiteral("BEGIN"));
    c.run(QStringLiteral("CREATE TEMP TABLE pool_games (pool INTEGER PRIMARY KEY, game TEXT, count INTEGER)"));
    c.run(QStringLiteral("CREATE TEMP TABLE pool_letters (pool INTEGER, letter TEXT, stood INTEGER, typed INTEGER,"
                         " dropped INTEGER, scored INTEGER, mean_ms REAL, PRIMARY KEY (pool, letter)) WITHOUT ROWID"));
    c.run(QStringLiteral("CREATE TEMP TABLE pool_wrong_keys (pool INTEGER, key_code INTEGER, times INTEGER,"
                         " PRIMARY KEY (pool, key_code)) WITHOUT ROWID"));
    sample::Dice dice(seed);
    const WallTime at{1'797'764'400'000, 540};
    for (int i = 0; i < kTypingPool + kHittingPool; ++i) {
        const GameKind kind = i < kTypingPool ? GameKind::Typing : GameKind::Hitting;
        const int skill = (i % (kind == GameKind::Typing ? kTypingPool : kHittingPool)) % 21;
        insertPoolGame(c, i, sample::playGame(kind, skill, 0, at, dice));
    }

    // Game n (1 = oldest) is a hitting game when n % 3 == 0; its pool game is picked by a hash of
    // n among those of its kind; it ends 90 + (hash % 241) seconds before the one after it.
    c.run(QStringLiteral("CREATE TEMP TABLE plan AS"
                         " WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < %1),"
                         " h(id, hash) AS (SELECT id, ((id * 2654435761) %% 4294967296) FROM n)"
                         " SELECT id, CASE WHEN id %% 3 = 0 THEN %2 + hash %% %3 ELSE hash %% %2 END AS pool,"
                         "  90 + (hash / 7) %% 241 AS gap FROM h")
              .arg(games)
              .arg(kTypingPool)
              .arg(kHittingPool)
              .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Seconds before the newest game's end: the sum of the gaps after each game.
    c.run(QStringLiteral(
        "INSERT INTO games (id, ended_utc, utc_offset_minutes, game, count, best_before, new_best)"
        " SELECT id, strftime('%Y-%m-%dT%H:%M:%fZ', 1797764400 - before, 'unixepoch'), 540, game, count,"
        "  best_before, count > best_before"
        " FROM (SELECT p.id, pg.game, pg.count,"
        "   coalesce(sum(p.gap) OVER (ORDER BY p.id ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING), 0) AS before,"
        "   max(CASE pg.game WHEN 'typing' THEN 35 ELSE 25 END, coalesce(max(pg.count) OVER (PARTITION BY pg.game"
        "    ORDER BY p.id ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), -2147483648)) AS best_before"
        "  FROM plan p JOIN pool_games pg USING (pool))"
        " ORDER BY id"));
    c.run(QStringLiteral("INSERT INTO letters (game_id, letter, stood, typed, dropped, scored, mean_ms)"
                         " SELECT p.id, l.letter, l.stood, l.typed, l.dropped, l.scored, l.mean_ms"
                         " FROM plan p JOIN pool_letters l USING (pool) ORDER BY p.id, l.letter"));
    c.run(QStringLiteral("INSERT INTO wrong_keys (game_id, key_code, times)"
                         " SELECT p.id, w.key_code, w.times"
                         " FROM plan p JOIN pool_wrong_keys w USING (pool) ORDER BY p.id, w.key_code"));
    c.run(QStringLiteral("COMMIT"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool numeric = false;
    const qint64 games = args.size() >= 3 ? args[2].toLongLong(&numeric) : 0;
    if (args.size() < 3 || args.size() > 4 || !numeric || games < 0) {
        std::fprintf(stderr, "usage: bench_make_history FILE GAMES [SEED]\n");
        return 2;
    }
    const QString path = args[1];
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "bench_make_history: %s exists; it is not written over\n", qPrintable(path));
        return 1;
    }
    const uint32_t seed = args.size() == 4 ? args[3].toUInt() : 17u;
    const auto start = std::chrono::steady_clock::now();
    try {
        make(path, games, seed);
    } catch (const history::StoreFailure& failure) {
        std::fprintf(stderr, "bench_make_history: %s\n", qPrintable(history::why(failure)));
        return 1;
    } catch (...) {
        std::fprintf(stderr, "bench_make_history: could not make %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%lld games in %s, %.1f s\n", static_cast<long long>(games), qPrintable(path),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
