// SPDX-License-Identifier: GPL-3.0-or-later
// A scene: the pictures of one frame as the sprite engine puts them on the playfield, in draw order.
#pragma once

#include <vector>

namespace vantorel {

class Picture;

// Which picture, where its top-left corner goes, and whether it could be drawn (it had a
// drawable copy).
struct PlacedPicture {
    const Picture* picture = nullptr;
    int left = 0, top = 0;
    bool drawable = false;
    friend bool operator==(const PlacedPicture&, const PlacedPicture&) = default;
};

// The pictures of one frame in the order they are drawn, the first beneath the others.
using Scene = std::vector<PlacedPicture>;

}  // namespace vantorel
