// SPDX-License-Identifier: GPL-3.0-or-later
// A small INI file reader and writer: "[section]" and "key=value" lines, CR LF breaks by default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel {

// Sections are "[name]" lines; keys are "name=value" lines of the section above them. Section
// and key names match without regard to ASCII letter case; the first match counts. Lines
// starting with ";" are comments. Files are bytes: names and values are not re-encoded.
//
// Reading trims blanks around names and values and strips one pair of surrounding quotes
// (single or double) from a value. Writing rewrites only the line of the key (or adds it, and
// the section, when missing) and keeps every other byte of the file as it was. The new file
// replaces the old one in one rename, so a crash leaves either the old or the new file.
class IniFile final {
public:
    // The longest value a read returns, as a 1024-byte buffer with its terminating zero holds.
    static constexpr size_t maxValueLength = 1023;
    // A bigger file is not read (reads give the fallback, writes fail): a placement file is
    // well under a kilobyte, and a file that never ends must not take all memory.
    static constexpr size_t maxFileSize = size_t(1) << 20;

    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The key's value, or `fallback` when the file, the section or the key is missing or the
    // file cannot be read; at most maxValueLength bytes.
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;

    // Sets the key's value, creating the file and the section when missing. False when the
    // file cannot be read or may not be written (a read-only file is refused, not replaced),
    // or a name or the value would break the line format (an empty name, blanks around a name,
    // a line break, "=" in a key or a key starting with ";" or "[", "]" in a section name).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    // The system's error (errno) of the step that made the last writeString fail; 0 after a
    // success or a refused name or value.
    int lastError() const { return lastError_; }

    // Removes the temporary files ("vantorel.ini.PID.tmp") that processes no longer running
    // left beside the file (or beside the file a link of that name points to) when killed while
    // writing it; never those of a copy of the game that runs. Best effort, silent.
    void removeLeftovers() const;

    // The same on a file's contents in memory.
    static std::string valueIn(std::string_view contents, std::string_view section, std::string_view key,
                               std::string_view fallback);
    static std::string withValue(std::string_view contents, std::string_view section, std::string_view key,
                                 std::string_view value);

private:
    std::string path_;
    int lastError_ = 0;
};

}  // namespace vantorel
