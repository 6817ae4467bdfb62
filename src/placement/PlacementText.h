// SPDX-License-Identifier: GPL-3.0-or-later
// The placement text: splitting it into items, reading integer items, writing the nine numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Splits a comma text into items, left to right. Blanks are the bytes 1 to 32; the text ends
// at its end or at a zero byte.
// - Blanks at the start are skipped.
// - An item starting with a double quote runs to the matching closing quote, a doubled quote
//   standing for one; the quotes are not part of it (an unclosed quote runs to the end).
//   Any other item runs up to the next blank or comma and may be empty.
// - After an item, blanks are skipped; a comma there is skipped with the blanks after it.
// So "1 2" is two items, ",," encloses an empty item, and a comma at the very end adds none.
std::vector<std::string> splitPlacementItems(std::string_view text);

// An integer item: optional leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, using up the whole item. Values outside the signed 32-bit range (for
// hexadecimal too: "$80000000" is out of range) are not integers, nor is an empty item.
std::optional<int32_t> integerItem(std::string_view item);

// The nine numbers as "%d,%d,%d,%d,%d,%d,%d,%d,%d".
std::string formatPlacementText(const std::array<int32_t, 9>& items);

}  // namespace vantorel
