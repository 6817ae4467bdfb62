// SPDX-License-Identifier: GPL-3.0-or-later
// The latency probe times a key only when the drawing it saw is that key's own change.
#include "latency_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xprobe::notTheKeysChange;
using xprobe::Picture;

constexpr unsigned long kBlack = 0, kTile = 0xFFFF00, kInk = 0xFF0000;

// A 288 x 98 playfield of nine 32-pixel columns; `tops` gives each column's letter top row
// (-1: no letter). A letter is a 32 x 32 tile with a mark in its top-left corner, so that a
// shifted tile differs from the tile.
Picture field(const std::vector<int>& tops)
{
    Picture p{288, 98, std::vector<unsigned long>(288 * 98, kBlack)};
    for (int c = 0; c < 9; ++c) {
        const int top = c < static_cast<int>(tops.size()) ? tops[c] : 0;
        if (top < 0) continue;
        for (int y = std::max(0, top); y < std::min(98, top + 32); ++y)
            for (int x = 32 * c; x < 32 * c + 32; ++x)
                p.pixels[static_cast<size_t>(y) * 288 + x] = (y - top < 4 && x - 32 * c < 4) ? kInk : kTile;
    }
    return p;
}

// The drawings a key release may be followed by, and what the check makes of them.
TEST(LatencyCheck, OnlyOneLetterStartingToFallIsTheKeysChange)
{
    const Picture standing = field({0, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        Picture after;
        const char* verdict;  // nullptr: timed
    } cases[] = {
        {"a letter moved down one frame", field({0, 0, 0, 2, 0, 0, 0, 0, 0}), nullptr},
        {"a letter moved down several frames before the probe looked", field({0, 0, 0, 0, 0, 0, 0, 0, 12}), nullptr},
        {"a repaint that changes nothing (the countdown's)", standing, "nothing_changed"},
        {"two columns changed", field({2, 0, 0, 2, 0, 0, 0, 0, 0}), "several_columns"},
    };
    auto verdict = [](const Picture& before, const Picture& after) {
        const char* why = notTheKeysChange(before, after, "fall");
        return std::string(why ? why : "timed");
    };
    for (const Case& c : cases) EXPECT_EQ(verdict(standing, c.after), c.verdict ? c.verdict : "timed") << c.what;
    // A letter that moved up is no fall.
    EXPECT_EQ(verdict(field({0, 0, 0, 10, 0, 0, 0, 0, 0}), standing), "not_a_fall");

    // A column whose letter fell out of sight gets a new one at the top: a refill, not the key.
    const Picture emptied = field({0, 0, -1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(verdict(emptied, standing), "new_picture");
    // A letter whose picture changed in place is no fall either.
    Picture repainted = standing;
    repainted.pixels[40] = kBlack;
    EXPECT_EQ(verdict(standing, repainted), "not_a_fall");
    // Without --verify fall any change counts, and no change never does.
    EXPECT_EQ(notTheKeysChange(standing, emptied, "changed"), nullptr);
    EXPECT_STREQ(notTheKeysChange(standing, standing, "changed"), "nothing_changed");
}

}  // namespace
