// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the INI reader and writer on file contents in memory.
#include "FuzzTarget.h"

#include "placement/IniFile.h"

#include <string>
#include <string_view>

using vantorel::IniFile;

namespace {
constexpr std::string_view kSection = "Bounds";
constexpr std::string_view kKey = "Form1.Bounds";
constexpr std::string_view kValue = "0,10,20,-1,-1,100,120,420,300";

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A second name to look at, from the first printable bytes of the contents.
std::string probeName(std::string_view contents)
{
    std::string name;
    for (const char c : contents) {
        if (c == '\r' || c == '\n' || c == '=' || c == '[' || c == ']' || c == ';' || name.size() == 16) break;
        if (c > ' ' && c < 127) name += c;
    }
    return name.empty() ? std::string("Other") : name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view contents(reinterpret_cast<const char*>(data), size);

    // The lookup the placement store makes, with its empty default.
    FUZZ_CHECK(IniFile::valueIn(contents, kSection, kKey, "").size() <= IniFile::maxValueLength);

    // A store of the placement reads back as written and leaves every other key as it was:
    // another key of its section and a key of another section.
    const std::string probe = probeName(contents);
    const std::string sameSectionBefore = IniFile::valueIn(contents, kSection, probe, "<none>");
    const std::string otherSectionBefore = IniFile::valueIn(contents, probe, "x", "<none>");
    const std::string updated = IniFile::withValue(contents, kSection, kKey, kValue);
    FUZZ_CHECK(IniFile::valueIn(updated, kSection, kKey, "<none>") == kValue);
    if (!sameName(probe, kKey)) FUZZ_CHECK(IniFile::valueIn(updated, kSection, probe, "<none>") == sameSectionBefore);
    if (!sameName(probe, kSection)) FUZZ_CHECK(IniFile::valueIn(updated, probe, "x", "<none>") == otherSectionBefore);

    // Storing the same value again changes nothing.
    FUZZ_CHECK(IniFile::withValue(updated, kSection, kKey, kValue) == updated);
    return 0;
}
