// SPDX-License-Identifier: GPL-3.0-or-later
// The latency probe's check that a drawing after a key is the key's own change (bench/xprobe.cpp),
// apart from X so that tests/bench can check it on made-up pictures.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace xprobe {

// The pixels of a box of the window, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    unsigned long at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

// Why a drawing after a key is not that key's own change, or nullptr when it is. "fall": the
// one column that changed shows the picture it had, moved down by a whole number of pixels,
// with the background (the colour of its lowest row before) above it.
inline const char* notTheKeysChange(const Picture& before, const Picture& after, const std::string& verify)
{
    if (after == before) return "nothing_changed";
    if (verify != "fall") return nullptr;
    // Nine letter columns across the playfield, 32 pixels each at factor 1, wider when zoomed.
    const int kColumn = std::max(1, before.width / 9);
    int changed = -1;
    for (int c = 0; c * kColumn < before.width; ++c) {
        bool differs = false;
        for (int y = 0; y < before.height && !differs; ++y)
            for (int x = c * kColumn; x < std::min(before.width, (c + 1) * kColumn) && !differs; ++x)
                differs = before.at(x, y) != after.at(x, y);
        if (!differs) continue;
        if (changed >= 0) return "several_columns";
        changed = c;
    }
    const int x0 = changed * kColumn, x1 = std::min(before.width, x0 + kColumn);
    const unsigned long background = before.at(x0, before.height - 1);
    auto rowBlank = [&](const Picture& p, int y) {
        for (int x = x0; x < x1; ++x)
            if (p.at(x, y) != background) return false;
        return true;
    };
    // A column that was empty gets a new letter: a refill, not a fall.
    bool hadPicture = false;
    for (int y = 0; y < before.height && !hadPicture; ++y) hadPicture = !rowBlank(before, y);
    if (!hadPicture) return "new_picture";
    for (int shift = 1; shift < before.height; ++shift) {
        bool fits = true;
        for (int y = 0; y < before.height && fits; ++y)
            for (int x = x0; x < x1 && fits; ++x)
                fits = after.at(x, y) == (y >= shift ? before.at(x, y - shift) : background);
        if (fits) return nullptr;
    }
    return "not_a_fall";
}

}  // namespace xprobe
