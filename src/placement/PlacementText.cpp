// SPDX-License-Identifier: GPL-3.0-or-later
// The placement text: splitting it into items, reading integer items, writing the nine numbers.
#include "placement/PlacementText.h"

namespace vantorel {
namespace {
// Turns the placement text into items and integers, and integers back into text. Splitting accepts
// whatever it is given and does not judge the items; integerItem then judges one item by itself,
// so the caller has to check the item count and decide what a bad item means. What
// formatPlacementText writes holds no blanks or quotes and splits back into the same nine values.
bool isBlank(char c) { return c >= 1 && c <= ' '; }
}  // namespace

std::vector<std::string> splitPlacementItems(std::string_view text)
{
    // A zero byte ends the text, as it ends a C string.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    std::vector<std::string> items;
    size_t p = 0;
    const size_t end = text.size();
    while (p < end && isBlank(text[p])) ++p;
    while (p < end) {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < end) {
                if (text[p] == '"') {
                    if (p + 1 < end && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;  // the closing quote
                    break;
                }
                item += text[p++];
            }
        } else {
            // The item is empty only when p stands on a comma, and the comma step below then moves
            // past it, so each round advances. "1,,2" gives "1", "" and "2".
            const size_t start = p;
            while (p < end && !isBlank(text[p]) && text[p] != ',') ++p;
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        while (p < end && isBlank(text[p])) ++p;
        if (p < end && text[p] == ',') {
            ++p;
            while (p < end && isBlank(text[p])) ++p;
        }
    }
    return items;
}

std::optional<int32_t> integerItem(std::string_view item)
{
    // Only leading spaces are skipped: a quoted item such as "5 " keeps its trailing space, which
    // fails the digit test below.
    size_t p = 0;
    while (p < item.size() && item[p] == ' ') ++p;
    bool negative = false;
    if (p < item.size() && (item[p] == '+' || item[p] == '-')) {
        negative = item[p] == '-';
        ++p;
    }
    int base = 10;
    if (p < item.size() && item[p] == '$') {
        base = 16;
        ++p;
    }
    if (p == item.size()) return std::nullopt;  // no digits

    // The magnitude may reach 2^31 for a negative number; anything beyond is out of range.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t value = 0;
    for (; p < item.size(); ++p) {
        const char c = item[p];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Testing after each digit keeps the sum far inside 64 bits: value is at most 2^31 before
        // a step, so times 16 plus 15 stays below 2^36. "-2147483648" passes, "2147483648" does
        // not.
        if (value > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string formatPlacementText(const std::array<int32_t, 9>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(items[i]);
    }
    return text;
}

}  // namespace vantorel
