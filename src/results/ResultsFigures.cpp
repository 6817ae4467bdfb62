// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the results window: counts over time, and each letter over the recent games.
#include "results/ResultsFigures.h"

#include <algorithm>
#include <numeric>

namespace vantorel {
namespace {

// Names the weak letters, kWeakLetters at most in all: first the letters that stood and gave
// nothing (never), those that stood most often first, then the measured letters that are weaker
// than the median of the measured ones by the margin (`beyond`), the weakest first (`worse`).
// Ties go to the earlier letter. The weak letters beyond those named are marked alsoWeak.
template <typename Beyond, typename Worse> void markWeak(std::array<LetterBar, 26>& bars, Beyond beyond, Worse worse)
{
    int named = 0;
    const auto name = [&](LetterBar& bar) {
        if (named < ResultsFigures::kWeakLetters) {
            bar.weak = true;
            ++named;
        } else {
            bar.alsoWeak = true;
        }
    };
    std::vector<int> never;
    std::vector<int> measured;
    for (int i = 0; i < 26; ++i) {
        LetterBar& bar = bars[static_cast<size_t>(i)];
        if (bar.never)
            never.push_back(i);
        else if (bar.value)
            measured.push_back(i);
    }
    std::stable_sort(never.begin(), never.end(), [&](int a, int b) {
        return bars[static_cast<size_t>(a)].stood > bars[static_cast<size_t>(b)].stood;
    });
    for (const int i : never) name(bars[static_cast<size_t>(i)]);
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
        LetterBar& bar = bars[static_cast<size_t>(i)];
        if (!beyond(*bar.value, median)) break;
        name(bar);
    }
}

// The typing letters' bars of a summary, weak letters named.
std::array<LetterBar, 26> typingBars(const GameSummary& typing)
{
    std::array<LetterBar, 26> bars{};
    for (size_t i = 0; i < 26; ++i) {
        const LetterTotals& t = typing.recentLetters[i];
        LetterBar& bar = bars[i];
        bar.stood = t.stood;
        bar.measured = t.typed;
        if (t.typed > 0) bar.value = t.typedMs / double(t.typed);
        bar.never = t.stood > 0 && t.typed == 0;
        const LetterTotals& e = typing.earlierLetters[i];
        if (e.typed > 0) bar.earlierValue = e.typedMs / double(e.typed);
    }
    markWeak(
        bars, [](double ms, double median) { return ms >= median * ResultsFigures::kSlowerThanMedian; },
        [](double a, double b) { return a > b; });
    return bars;
}

}  // namespace

ResultsFigures summarizeResults(const HistorySummary& summary)
{
    ResultsFigures figures;
    figures.games = summary.games;
    figures.gamesPerColumn = summary.gamesPerColumn;
    figures.typing = summary.typing.columns;
    figures.hitting = summary.hitting.columns;
    figures.practice = summary.practice.columns;
    figures.recentTypingGames = summary.typing.recentGames;
    figures.recentHittingGames = summary.hitting.recentGames;
    figures.earlierTypingGames = summary.typing.earlierGames;
    figures.typingMeanMs = typingBars(summary.typing);
    figures.lastGames = summary.lastGames;
    for (size_t i = 0; i < 26; ++i) {
        const LetterTotals& h = summary.hitting.recentLetters[i];
        LetterBar& hitting = figures.hittingScoredPercent[i];
        hitting.stood = h.stood;
        hitting.measured = h.dropped;
        hitting.scored = h.scored;
        if (h.dropped > 0) hitting.value = 100.0 * double(h.scored) / double(h.dropped);
        hitting.never = h.stood > 0 && h.scored == 0;
    }
    markWeak(
        figures.hittingScoredPercent,
        [](double percent, double median) { return percent <= median - ResultsFigures::kPointsBelowMedian; },
        [](double a, double b) { return a < b; });
    return figures;
}

LetterWeights practiceWeightsOf(const HistorySummary& summary)
{
    if (!summary.status.ok || !summary.status.message.isEmpty()) return LetterWeights::even(WeightsSource::Unreadable);
    const std::array<LetterBar, 26> bars = typingBars(summary.typing);
    std::array<LetterSpeed, 26> speeds{};
    for (size_t i = 0; i < 26; ++i) speeds[i] = {bars[i].value, bars[i].never, bars[i].weak};
    return practiceWeights(speeds);
}

}  // namespace vantorel
