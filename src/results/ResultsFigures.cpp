// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the results window: counts over time, and each letter over the recent games.
#include "results/ResultsFigures.h"

#include <algorithm>
#include <numeric>

namespace vantorel {
namespace {

// Marks the weak letters: every letter that stood and gave nothing (never), then the measured
// letters that are weaker than the median of the measured ones by the margin (`beyond`), the
// weakest first (`worse`; ties go to the earlier letter), while fewer than kWeakLetters are named.
template <typename Beyond, typename Worse> void markWeak(std::array<LetterBar, 26>& bars, Beyond beyond, Worse worse)
{
    int named = 0;
    std::vector<int> measured;
    for (int i = 0; i < 26; ++i) {
        LetterBar& bar = bars[static_cast<size_t>(i)];
        if (bar.never) {
            bar.weak = true;
            ++named;
        } else if (bar.value) {
            measured.push_back(i);
        }
    }
    if (measured.empty()) return;
    std::vector<double> values;
    for (const int i : measured) values.push_back(*bars[static_cast<size_t>(i)].value);
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    std::stable_sort(measured.begin(), measured.end(), [&](int a, int b) {
        return worse(*bars[static_cast<size_t>(a)].value, *bars[static_cast<size_t>(b)].value);
    });
    for (const int i : measured) {
        if (named >= ResultsFigures::kWeakLetters) break;
        LetterBar& bar = bars[static_cast<size_t>(i)];
        if (!beyond(*bar.value, median)) break;
        bar.weak = true;
        ++named;
    }
}

}  // namespace

ResultsFigures summarizeResults(const HistorySummary& summary)
{
    ResultsFigures figures;
    figures.games = summary.games;
    figures.gamesPerColumn = summary.gamesPerColumn;
    figures.typing = summary.typing.columns;
    figures.hitting = summary.hitting.columns;
    figures.recentTypingGames = summary.typing.recentGames;
    figures.recentHittingGames = summary.hitting.recentGames;
    figures.lastGames = summary.lastGames;
    for (size_t i = 0; i < 26; ++i) {
        const LetterTotals& t = summary.typing.recentLetters[i];
        LetterBar& typing = figures.typingMeanMs[i];
        typing.stood = t.stood;
        typing.measured = t.typed;
        if (t.typed > 0) typing.value = t.typedMs / double(t.typed);
        typing.never = t.stood > 0 && t.typed == 0;

        const LetterTotals& h = summary.hitting.recentLetters[i];
        LetterBar& hitting = figures.hittingScoredPercent[i];
        hitting.stood = h.stood;
        hitting.measured = h.dropped;
        hitting.scored = h.scored;
        if (h.dropped > 0) hitting.value = 100.0 * double(h.scored) / double(h.dropped);
        hitting.never = h.stood > 0 && h.scored == 0;
    }
    markWeak(
        figures.typingMeanMs, [](double ms, double median) { return ms >= median * ResultsFigures::kSlowerThanMedian; },
        [](double a, double b) { return a > b; });
    markWeak(
        figures.hittingScoredPercent,
        [](double percent, double median) { return percent <= median - ResultsFigures::kPointsBelowMedian; },
        [](double a, double b) { return a < b; });
    return figures;
}

}  // namespace vantorel
