// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON writer for the driver's output lines: objects, arrays, strings, numbers, booleans.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// `text` (UTF-8) as a JSON string literal: " \ and the control characters escaped
// (\n \r \t, the rest as \u00XX); a byte sequence that is not UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

// A JSON number for a double: whole values without a fraction ("64"), others in the shortest
// form that reads back the same ("0.5"); NaN and infinities, which JSON lacks, as null.
std::string jsonNumber(double value);

// Writes one value, with ", " between items and ": " after keys, as the driver prints them.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(int64_t number);
    JsonWriter& value(int number) { return value(static_cast<int64_t>(number)); }
    JsonWriter& value(double number);
    JsonWriter& value(bool flag);
    JsonWriter& null();

    const std::string& text() const { return out_; }

private:
    void beforeValue();
    std::string out_;
    // One entry per open object or array: whether an item has been written in it.
    std::vector<bool> hasItem_;
    bool afterKey_ = false;
};

}  // namespace vantorel
