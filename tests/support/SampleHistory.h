// SPDX-License-Identifier: GPL-3.0-or-later
// Plausible finished games for tests and previews, played by a simulated player through the recorder.
#pragma once

#include "game/GameRecorder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace vantorel::sample {

// A small deterministic generator, so every run makes the same games.
class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t below(uint32_t n)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<uint32_t>((uint64_t(state_ >> 8) * n) >> 24);
    }

private:
    uint32_t state_;
};

// How long the simulated player takes for each letter: the far corners of the keyboard are slow.
inline int letterDelayMs(char letter)
{
    switch (letter) {
    case 'Q': return 950;
    case 'Z': return 900;
    case 'X': return 820;
    case 'P': return 760;
    case 'B': return 700;
    case 'Y': return 640;
    default: return 380 + (letter - 'A') * 7;
    }
}

// One game of `game` played over 61 seconds by a player who gets quicker with `skill` (0 to
// 20), ending at `endedAt` against `bestBefore`.
inline GameRecord playGame(GameKind game, int skill, int32_t bestBefore, WallTime endedAt, Dice& dice)
{
    GameRecorder recorder(game);
    constexpr int64_t kGameMs = 61000;
    constexpr int64_t kFallMs = 1217;  // 73 frames at 60 per second
    char standing[9];
    int64_t stoodAt[9];
    auto take = [&](int column, int64_t at) {
        for (;;) {
            const char letter = static_cast<char>('A' + dice.below(26));
            bool taken = false;
            for (int other = 0; other < 9; ++other) taken = taken || (other != column && standing[other] == letter);
            if (taken) continue;
            standing[column] = letter;
            stoodAt[column] = at;
            recorder.letterStood(column + 1, static_cast<uint8_t>(letter), at);
            return;
        }
    };
    for (int column = 0; column < 9; ++column) standing[column] = 0;
    for (int column = 0; column < 9; ++column) take(column, 0);

    int32_t count = 0;
    int64_t now = 0;
    std::vector<std::pair<int64_t, int>> refills;  // when a fallen column takes its next letter
    for (;;) {
        // The player goes for the letter that looks easiest now, so the hard ones stand longer;
        // its key comes after a think that depends on the letter and shortens with skill.
        int column = static_cast<int>(dice.below(9));
        int64_t easiest = INT64_MAX;
        for (int c = 0; c < 9 && dice.below(100) < 60u; ++c) {
            if (standing[c] == 0) continue;
            const int64_t looks = letterDelayMs(standing[c]) + dice.below(400);
            if (looks < easiest) {
                easiest = looks;
                column = c;
            }
        }
        const char letter = standing[column];
        const int64_t think = letter ? letterDelayMs(letter) * (45 - skill) / 25 + dice.below(200) : 50;
        now += think;
        for (auto it = refills.begin(); it != refills.end();) {
            if (it->first <= now) {
                take(it->second, it->first);
                it = refills.erase(it);
            } else {
                ++it;
            }
        }
        if (now >= kGameMs) break;
        if (letter == 0 || standing[column] != letter) continue;  // nothing standing: the player waits
        if (dice.below(100) < 5u) {
            recorder.wrongKey(static_cast<uint16_t>(dice.below(2) ? 32 : 'A' + dice.below(26)));
            count -= 1;
            continue;
        }
        recorder.letterKeyed(column + 1, now);
        if (typesLetters(game)) {
            count += 1;
        } else if (dice.below(100) < 25u + static_cast<uint32_t>(skill) + (letter < 'M' ? 10u : 0u)) {
            recorder.letterScored(column + 1);
            count += 1;
        }
        standing[column] = 0;
        refills.emplace_back(now + kFallMs, column);
    }
    return recorder.finish(count, bestBefore, count > bestBefore, endedAt);
}

// `n` games, both kinds in turn (typing first), a few minutes apart from 2026-12-20 20:00 in
// Japan, each game's best carried to the next game of its kind from the preset records.
inline std::vector<GameRecord> games(int n, uint32_t seed = 17)
{
    Dice dice(seed);
    std::vector<GameRecord> out;
    int32_t typeBest = 35, hitBest = 25;
    WallTime at{1'797'764'400'000, 540};  // 2026-12-20T11:00:00Z
    for (int i = 0; i < n; ++i) {
        const GameKind game = i % 3 == 2 ? GameKind::Hitting : GameKind::Typing;
        int32_t& best = game == GameKind::Typing ? typeBest : hitBest;
        GameRecord record = playGame(game, std::min(20, i / 3), best, at, dice);
        best = record.bestAfter();
        out.push_back(record);
        at.utcMs += (90 + dice.below(240)) * 1000;
    }
    return out;
}

}  // namespace vantorel::sample
