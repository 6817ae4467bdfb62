// SPDX-License-Identifier: GPL-3.0-or-later
// What the results window reads from the history: its figures, worked out inside SQLite.
#pragma once

#include "history/HistoryStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vantorel {

// One column of the chart of counts: the games of one game (typing, hitting or practice) among
// those numbered firstGame to lastGame (1 for the oldest stored game, all games numbered together).
struct CountColumn {
    int64_t firstGame = 0;
    int64_t lastGame = 0;
    int64_t games = 0;    // games of this game in the column
    int32_t lowest = 0;   // their lowest count
    int32_t highest = 0;  // their highest count
    int32_t best = 0;     // the highest best count after any of them

    bool operator==(const CountColumn&) const = default;
};

// One letter's sums over the recent games of one game.
struct LetterTotals {
    int64_t stood = 0;
    int64_t typed = 0;
    int64_t dropped = 0;
    int64_t scored = 0;
    double typedMs = 0;  // the sum over those games of the mean time to type it times how often it was typed

    bool operator==(const LetterTotals&) const = default;
};

struct GameSummary {
    std::vector<CountColumn> columns;  // in the order played; only columns that hold games of this game
    int recentGames = 0;               // how many of its last games recentLetters covers
    std::array<LetterTotals, 26> recentLetters{};
    // The typing letters only: the games before those (as many again at most).
    int earlierGames = 0;
    std::array<LetterTotals, 26> earlierLetters{};

    bool operator==(const GameSummary&) const = default;
};

// One game as the table of the last games shows it.
struct GameRow {
    int64_t id = 0;
    WallTime playedAt;
    GameKind game = GameKind::Typing;
    int32_t count = 0;
    int32_t bestBefore = 0;
    bool newBest = false;
    int64_t wrongKeys = 0;  // all its wrong keys together

    bool operator==(const GameRow&) const = default;
};

struct HistorySummary {
    HistoryStatus status;
    int64_t games = 0;           // stored games
    int64_t gamesPerColumn = 1;  // game numbers each column spans
    // The typing game's letters are over its games and the practice games together; the practice
    // summary has its columns only.
    GameSummary typing;
    GameSummary hitting;
    GameSummary practice;
    std::vector<GameRow> lastGames;  // newest first
};

// Reads the history as the results window shows it, with memory and time bounded by what is
// shown rather than by how many games are stored: the counts come as at most `columns` columns
// of each game (minimum, maximum and best of the games in each, computed by SQLite one range of
// game numbers at a time), the letters as sums over the last `recentGames` games of each game,
// and the table's `lastGames` newest games. All in one read transaction, so the figures agree
// with each other. Nothing is written: a missing file is an empty history and is not created;
// a file that is not this history is set aside as HistoryStore does, stamped with the request's
// `now`. Any thread may read; every failure comes back in the status.
class HistoryReader {
public:
    struct Request {
        int columns = 600;
        int recentGames = 20;
        int lastGames = 8;
        // Only the recent letters of the typing and practice games (the practice game's weights):
        // no columns, no last games, nothing earlier.
        bool typingLettersOnly = false;
        WallTime now;  // the wall clock at the request, for the name of a file set aside
    };

    explicit HistoryReader(QString path, HistoryStore::Options options = HistoryStore::Options());

    // `cancel`, when given and set meanwhile (by another thread), ends the read early with a
    // failed status; the summary is then of no use.
    HistorySummary read(const Request& request, const std::atomic<bool>* cancel = nullptr) const;

private:
    QString path_;
    HistoryStore::Options options_;
};

}  // namespace vantorel
