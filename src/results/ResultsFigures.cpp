// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the results window: counts over time, and each letter over the recent games.
#include "results/ResultsFigures.h"

#include <algorithm>
#include <numeric>

namespace vantorel {
namespace {

// Marks the kWeakLetters bars that rank first by `worse` (ties go to the earlier letter).
template <typename Worse> void markWeakest(std::array<LetterBar, 26>& bars, Worse worse)
{
    std::array<int, 26> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& x = bars[static_cast<size_t>(a)].value;
        const auto& y = bars[static_cast<size_t>(b)].value;
        if (x && y) return worse(*x, *y);
        return x.has_value() && !y.has_value();
    });
    for (int rank = 0; rank < ResultsFigures::kWeakLetters; ++rank) {
        LetterBar& bar = bars[static_cast<size_t>(order[static_cast<size_t>(rank)])];
        if (bar.value) bar.weak = true;
    }
}

}  // namespace

ResultsFigures summarizeResults(const std::vector<GameRecord>& games)
{
    ResultsFigures figures;
    int number = 0;
    for (const GameRecord& game : games) {
        const CountPoint point{++number, game.count, game.bestAfter()};
        (game.game == GameKind::Typing ? figures.typing : figures.hitting).push_back(point);
    }

    // Sums over the recent games of each kind, newest first until there are enough.
    std::array<double, 26> typedMs{}, typed{}, scored{}, dropped{};
    for (auto game = games.rbegin(); game != games.rend(); ++game) {
        int& taken = game->game == GameKind::Typing ? figures.recentTypingGames : figures.recentHittingGames;
        if (taken == ResultsFigures::kRecentGames) continue;
        ++taken;
        for (size_t i = 0; i < 26; ++i) {
            const LetterFigures& f = game->letters[i];
            if (game->game == GameKind::Typing) {
                if (f.meanTypeMs && f.typed > 0) {
                    typedMs[i] += *f.meanTypeMs * f.typed;
                    typed[i] += f.typed;
                }
            } else {
                scored[i] += f.scored;
                dropped[i] += f.dropped;
            }
        }
    }
    for (size_t i = 0; i < 26; ++i) {
        if (typed[i] > 0) figures.typingMeanMs[i].value = typedMs[i] / typed[i];
        if (dropped[i] > 0) figures.hittingScoredPercent[i].value = 100.0 * scored[i] / dropped[i];
    }
    markWeakest(figures.typingMeanMs, [](double a, double b) { return a > b; });
    markWeakest(figures.hittingScoredPercent, [](double a, double b) { return a < b; });
    return figures;
}

}  // namespace vantorel
