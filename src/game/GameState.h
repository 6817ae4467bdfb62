// SPDX-License-Identifier: GPL-3.0-or-later
// The game state: what the rules, the sprites and the countdowns read and write, and nothing else.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace vantorel {

// A fixed-size array indexed from 1, as the game numbers its columns and letters.
template <typename T, int N> class OneBased {
public:
    T& operator[](int k)
    {
        assert(k >= 1 && k <= N);
        return items_[static_cast<size_t>(k - 1)];
    }
    const T& operator[](int k) const
    {
        assert(k >= 1 && k <= N);
        return items_[static_cast<size_t>(k - 1)];
    }
    static constexpr int size() { return N; }
    void fill(const T& value) { items_.fill(value); }

private:
    std::array<T, N> items_{};
};

// Counts are signed 32-bit, letters 8-bit codes ("A" is 65), flags 8-bit values of 0 or 1;
// columns are numbered 1 to 9 from the left. The start values are those of the title screen
// at start-up.
struct GameState {
    OneBased<uint8_t, 26> letters;       // the letters a column can show, "A" to "Z"
    OneBased<uint8_t, 9> columnLetter;   // the letter each column shows (0 before the first game)
    OneBased<uint8_t, 9> columnFalling;  // 1: the column's letter was typed and falls
    OneBased<uint8_t, 9> columnHit;      // 1: the ball has met the column's falling letter
    int32_t typingBest = 0;              // the best counts as last read from or stored in "Best.dat"
    int32_t hittingBest = 0;
    int32_t typingSecondsLeft = 60;  // what each countdown shows at its next tick
    int32_t hittingSecondsLeft = 60;
    int32_t score = 0;  // the count of the game being played, either game
    uint8_t ballMovesRight = 1;
    uint8_t typingArmed = 0;  // 1: the game is armed or runs; at most one of the two
    uint8_t hittingArmed = 0;
};

}  // namespace vantorel
