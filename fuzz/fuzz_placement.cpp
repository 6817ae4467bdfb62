// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the placement text: the splitter and the integer reader on any text.
#include "FuzzTarget.h"

#include "placement/PlacementText.h"

#include <array>
#include <cstring>
#include <string_view>

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // As the restore reads a stored value: split, then every item as an integer.
    const std::vector<std::string> items = splitPlacementItems(text);
    size_t itemBytes = 0;
    for (const std::string& item : items) {
        itemBytes += item.size();
        if (const auto value = integerItem(item)) {
            // An integer item is digits with at most a sign, a "$" and leading spaces around them.
            FUZZ_CHECK(!item.empty());
            FUZZ_CHECK(item.find_first_not_of(" +-$0123456789abcdefABCDEF") == std::string::npos);
        }
    }
    FUZZ_CHECK(itemBytes <= size);  // items are pieces of the text, quotes taken out

    // The whole input as one item, as the integer reader gets any item.
    (void)integerItem(text);

    // Nine numbers taken from the bytes are written and read back unchanged.
    if (size >= 36) {
        std::array<int32_t, 9> numbers{};
        std::memcpy(numbers.data(), data, 36);
        const std::vector<std::string> back = splitPlacementItems(formatPlacementText(numbers));
        FUZZ_CHECK(back.size() == 9);
        for (size_t i = 0; i < 9; ++i) FUZZ_CHECK(integerItem(back[i]) == numbers[i]);
    }
    return 0;
}
