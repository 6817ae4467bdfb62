// SPDX-License-Identifier: GPL-3.0-or-later
// JSON text for the driver: escaped UTF-8 strings, exact numbers, comma handling.
#include "replay/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace vantorel {
namespace {
// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i)
{
    // Plain char may be signed, which would make bytes from 0x80 on negative and break the range
    // tests below.
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only code points past
    // U+10FFFF; a continuation byte cannot begin a sequence. All of these give 0.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = cp << 6 | (c & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}
}  // namespace

std::string jsonString(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const size_t n = utf8Length(text, i);
            if (n == 0) {
                // U+FFFD stands in for one bad byte. Moving on by just that byte lets a valid
                // sequence right after it be recognised.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += static_cast<char>(b);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string jsonNumber(double value)
{
    // JSON has no infinity or NaN.
    if (!std::isfinite(value)) return "null";
    // Whole numbers print without point or exponent: 3.0 gives "3". The bound lies below 2^53,
    // where doubles still hold each integer exactly, and keeps the cast within int64_t.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        if (value == 0.0) return "0";  // also for -0.0
        return std::to_string(static_cast<int64_t>(value));
    }
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same double, whatever the locale. It
    // writes no terminator, so the end comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// hasItem_ has one entry per open container, telling whether the next item needs a comma. A value
// after a key needs none, since key() has already placed it: key a, value 1, key b gives "a": 1,
// "b": and then waits for its value.
void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItem_.empty()) {
        if (hasItem_.back()) out_ += ", ";
        hasItem_.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    out_ += '{';
    hasItem_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    out_ += '}';
    // Drops this container's entry, so the comma state of the enclosing one applies again. Each
    // end needs its matching begin, as pop_back() requires an entry.
    hasItem_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    out_ += '[';
    hasItem_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    out_ += ']';
    hasItem_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    out_ += jsonString(name);
    out_ += ": ";
    // Must be set after beforeValue(), which would otherwise clear it and leave a comma before the
    // value.
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text)
{
    beforeValue();
    out_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::value(int64_t number)
{
    beforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    beforeValue();
    out_ += jsonNumber(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    out_ += "null";
    return *this;
}

}  // namespace vantorel
