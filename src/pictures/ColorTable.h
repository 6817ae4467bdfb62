// SPDX-License-Identifier: GPL-3.0-or-later
// A colour table of 256 entries as a bitmap stores it: blue, green, red and a reserved byte each.
#pragma once

#include <array>
#include <cstdint>

namespace vantorel {

struct RgbQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

using ColorTable = std::array<RgbQuad, 256>;

}  // namespace vantorel
