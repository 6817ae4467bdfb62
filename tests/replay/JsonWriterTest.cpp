// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's JSON: escaping that any reader accepts, valid UTF-8 out, numbers as the dump shows them.
#include "replay/JsonWriter.h"

#include <gtest/gtest.h>

using namespace vantorel;

// Quotes, backslashes and control characters are escaped; Japanese text passes through as UTF-8.
TEST(JsonWriter, EscapesStrings)
{
    struct Row {
        std::string in, out;
    };
    const Row rows[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"l1\nl2\rl3\tx", "\"l1\\nl2\\rl3\\tx\""},
        {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
        {"\x7f", "\"\x7f\""},
        {"残り 60 秒", "\"残り 60 秒\""},
        {"ﾌｧｲﾙ", "\"ﾌｧｲﾙ\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
    };
    for (const auto& row : rows) EXPECT_EQ(jsonString(row.in), row.out) << row.in;
}

// Bytes that are not UTF-8 (a stray continuation, a cut sequence, an overlong form, a surrogate)
// come out as U+FFFD, one per bad byte, so the line stays valid UTF-8.
TEST(JsonWriter, ReplacesBytesThatAreNotUtf8)
{
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(jsonString("a\x80z"), "\"a" + fffd + "z\"");
    EXPECT_EQ(jsonString("\xE6\xAE"), "\"" + fffd + fffd + "\"");
    EXPECT_EQ(jsonString("\xC0\xAF"), "\"" + fffd + fffd + "\"");
    EXPECT_EQ(jsonString("\xED\xA0\x80"), "\"" + fffd + fffd + fffd + "\"");
    EXPECT_EQ(jsonString("\x82\xa0"), "\"" + fffd + fffd + "\"");  // Shift-JIS, not decoded
}

// Positions are doubles: whole values print without a fraction, others exactly.
TEST(JsonWriter, PrintsNumbers)
{
    EXPECT_EQ(jsonNumber(64.0), "64");
    EXPECT_EQ(jsonNumber(0.0), "0");
    EXPECT_EQ(jsonNumber(-0.0), "0");
    EXPECT_EQ(jsonNumber(-3.0), "-3");
    EXPECT_EQ(jsonNumber(0.5), "0.5");
    EXPECT_EQ(jsonNumber(146.25), "146.25");
    EXPECT_EQ(jsonNumber(0.1), "0.1");
}

// Separators as the driver prints them: ", " between items, ": " after keys, nesting.
TEST(JsonWriter, WritesNestedValues)
{
    JsonWriter w;
    w.beginObject().key("caption").value("Vantorel").key("label1").value(false).key("Score").value(-2);
    w.key("sprites").beginArray();
    w.beginObject().key("class").value("TType1").key("x").value(0.0).key("picture").null().endObject();
    w.beginObject().key("class").value("TTama").key("x").value(1.5).endObject();
    w.endArray().key("draw").beginArray().value("TType1").value("TTama").endArray();
    w.key("empty").beginArray().endArray().endObject();
    EXPECT_EQ(w.text(), "{\"caption\": \"Vantorel\", \"label1\": false, \"Score\": -2, \"sprites\": "
                        "[{\"class\": \"TType1\", \"x\": 0, \"picture\": null}, {\"class\": \"TTama\", \"x\": 1.5}], "
                        "\"draw\": [\"TType1\", \"TTama\"], \"empty\": []}");
}
