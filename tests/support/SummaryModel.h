// SPDX-License-Identifier: GPL-3.0-or-later
// The summary HistoryReader reads, worked out from the games themselves: the model the tests
// check the reader against, and a quick way to the results window's figures in tests.
#pragma once

#include "history/HistoryReader.h"

#include <algorithm>
#include <vector>

namespace vantorel::testing_support {

// The summary of `games` (oldest first, numbered from 1), as HistoryReader reads a file that
// holds just these.
inline HistorySummary summaryOf(const std::vector<GameRecord>& games, const HistoryReader::Request& request)
{
    HistorySummary s;
    if (games.empty()) return s;
    const int64_t count = static_cast<int64_t>(games.size());
    const int64_t columns = std::max(1, request.columns);
    s.games = count;
    s.gamesPerColumn = std::max<int64_t>(1, (count + columns - 1) / columns);
    for (int64_t first = 1; first <= count; first += s.gamesPerColumn) {
        const int64_t last = std::min(count, first + s.gamesPerColumn - 1);
        for (const GameKind kind : {GameKind::Typing, GameKind::Hitting, GameKind::Practice}) {
            CountColumn column{first, last, 0, 0, 0, 0};
            for (int64_t n = first; n <= last; ++n) {
                const GameRecord& g = games[static_cast<size_t>(n - 1)];
                if (g.game != kind) continue;
                column.lowest = column.games ? std::min(column.lowest, g.count) : g.count;
                column.highest = column.games ? std::max(column.highest, g.count) : g.count;
                column.best = column.games ? std::max(column.best, g.bestAfter()) : g.bestAfter();
                ++column.games;
            }
            GameSummary& game = kind == GameKind::Typing    ? s.typing
                                : kind == GameKind::Hitting ? s.hitting
                                                            : s.practice;
            if (column.games) game.columns.push_back(column);
        }
    }
    const auto add = [](std::array<LetterTotals, 26>& letters, const GameRecord& g) {
        for (size_t i = 0; i < 26; ++i) {
            const LetterFigures& f = g.letters[i];
            LetterTotals& t = letters[i];
            t.stood += f.stood;
            t.typed += f.typed;
            t.dropped += f.dropped;
            t.scored += f.scored;
            if (f.typed > 0 && f.meanTypeMs) t.typedMs += *f.meanTypeMs * f.typed;
        }
    };
    for (auto g = games.rbegin(); g != games.rend(); ++g) {
        // The typing letters are over the typing and the practice games together.
        GameSummary& game = g->game == GameKind::Hitting ? s.hitting : s.typing;
        if (game.recentGames < request.recentGames) {
            ++game.recentGames;
            add(game.recentLetters, *g);
        } else if (g->game != GameKind::Hitting && game.earlierGames < request.recentGames) {
            ++game.earlierGames;
            add(game.earlierLetters, *g);
        }
        if (static_cast<int>(s.lastGames.size()) < request.lastGames) {
            GameRow row{g->id, g->playedAt, g->game, g->count, g->bestBefore, g->newBest, 0};
            for (const auto& entry : g->wrongKeys) row.wrongKeys += entry.second;
            s.lastGames.push_back(row);
        }
    }
    return s;
}

}  // namespace vantorel::testing_support
