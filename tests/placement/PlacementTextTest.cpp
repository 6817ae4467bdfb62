// SPDX-License-Identifier: GPL-3.0-or-later
// The placement text: how a stored value splits into items and which items are integers.
#include "placement/PlacementText.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Items = std::vector<std::string>;

// Items run to a blank or a comma; quoted items to their closing quote; one comma (with the
// blanks around it) separates two items, so only commas in a row make empty items.
TEST(PlacementSplit, ItemsFollowTheCommaTextRules)
{
    struct Row {
        const char* name;
        std::string text;
        Items items;
    };
    const Row rows[] = {
        {"empty text", "", {}},
        {"only blanks", " \t\x01 ", {}},
        {"nine numbers", "0,1,2,3,4,5,6,7,8", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"leading blanks skipped", "  \t1,2", {"1", "2"}},
        {"blank separates", "1 2", {"1", "2"}},
        {"blanks around comma", "1 , 2", {"1", "2"}},
        {"control bytes are blanks",
         "1\x1f,\x01"
         "2",
         {"1", "2"}},
        {"two commas enclose an empty item", "1,,2", {"1", "", "2"}},
        {"leading comma gives an empty item", ",1", {"", "1"}},
        {"trailing comma adds no item", "1,2,", {"1", "2"}},
        {"two trailing commas add one", "1,,", {"1", ""}},
        {"quoted item keeps blanks and commas", "\" 1, 2\",3", {" 1, 2", "3"}},
        {"doubled quote stands for one", "\"a\"\"b\"", {"a\"b"}},
        {"empty quoted item", "\"\",1", {"", "1"}},
        {"unclosed quote runs to the end", "\"1,2", {"1,2"}},
        {"text after closing quote is a new item", "\"1\"2", {"1", "2"}},
        {"quote inside a plain item is plain", "1\"2", {"1\"2"}},
        {"single quotes are plain", "'1',2", {"'1'", "2"}},
        {"zero byte ends the text", std::string("1,2\0,3", 6), {"1", "2"}},
    };
    for (const Row& row : rows) EXPECT_EQ(splitPlacementItems(row.text), row.items) << row.name;
}

// An integer item is spaces, a sign and decimal or "$" hexadecimal digits, all of the item,
// within the signed 32-bit range; anything else is not an integer.
TEST(PlacementInteger, WholeItemInSigned32BitRange)
{
    struct Row {
        const char* item;
        std::optional<int32_t> value;
    };
    const Row rows[] = {
        {"0", 0},
        {"123", 123},
        {"-45", -45},
        {"+7", 7},
        {"007", 7},
        {"   12", 12},
        {"  -3", -3},
        {"$10", 16},
        {"$ff", 255},
        {"$7FFFFFFF", 2147483647},
        {"-$10", -16},
        {" $A", 10},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"-$80000000", INT32_MIN},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"12 ", std::nullopt},
        {"1x", std::nullopt},
        {"x", std::nullopt},
        {"1.5", std::nullopt},
        {"\t1", std::nullopt},
        {"- 1", std::nullopt},
        {"$-1", std::nullopt},
        {"$g", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(integerItem(row.item), row.value) << '"' << row.item << '"';
}

// What the store writes splits back into the same nine integers.
TEST(PlacementText, FormatSplitsBackIntoTheSameNumbers)
{
    const std::array<int32_t, 9> numbers{2, -1, -1, -32000, 5, INT32_MIN, 130, INT32_MAX, 0};
    const std::string text = formatPlacementText(numbers);
    EXPECT_EQ(text, "2,-1,-1,-32000,5,-2147483648,130,2147483647,0");
    const Items items = splitPlacementItems(text);
    ASSERT_EQ(items.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(integerItem(items[i]), numbers[i]) << i;
}
