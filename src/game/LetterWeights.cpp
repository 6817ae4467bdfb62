// SPDX-License-Identifier: GPL-3.0-or-later
// The practice game's letter weights and its weighted draw.
#include "game/LetterWeights.h"

#include "platform/LetterRandom.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vantorel {

LetterWeights LetterWeights::even(WeightsSource source)
{
    LetterWeights w;
    w.weights.fill(kWeightUnit);
    w.source = source;
    return w;
}

bool LetterWeights::isEven() const
{
    return std::all_of(weights.begin(), weights.end(), [&](int w) { return w == weights[0]; });
}

int LetterWeights::total() const
{
    return std::accumulate(weights.begin(), weights.end(), 0, [](int sum, int w) { return sum + std::max(1, w); });
}

LetterWeights practiceWeights(const std::array<LetterSpeed, 26>& letters)
{
    std::vector<double> times;
    bool anyNever = false;
    for (const LetterSpeed& l : letters) {
        if (l.meanMs && !l.neverTyped) times.push_back(*l.meanMs);
        anyNever = anyNever || l.neverTyped;
    }
    if (times.empty() && !anyNever) return LetterWeights::even(WeightsSource::NoHistory);
    double median = 0;
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }
    LetterWeights w = LetterWeights::even(WeightsSource::History);
    for (size_t i = 0; i < letters.size(); ++i) {
        const LetterSpeed& l = letters[i];
        int& weight = w.weights[i];
        if (l.neverTyped) {
            weight = LetterWeights::kNeverTyped;
            continue;
        }
        if (l.meanMs && median > 0) {
            const double times = std::clamp(*l.meanMs / median, 1.0, LetterWeights::kMostTimesMedian);
            weight = static_cast<int>(std::lround(times * times * LetterWeights::kWeightUnit));
        }
        if (l.named) weight = std::max(weight, LetterWeights::kNamedAtLeast);
    }
    return w;
}

int drawWeightedLetter(LetterRandom& random, const LetterWeights& weights)
{
    if (weights.isEven()) return random.random(26);
    int left = random.random(weights.total());
    for (int i = 0; i < 26; ++i) {
        left -= std::max(1, weights.weights[static_cast<size_t>(i)]);
        if (left < 0) return i;
    }
    return 25;  // not reached: the draw is below the total
}

}  // namespace vantorel
