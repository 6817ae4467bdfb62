// SPDX-License-Identifier: GPL-3.0-or-later
// A small INI file reader and writer: "[section]" and "key=value" lines, CR LF breaks by default.
#include "placement/IniFile.h"

#include "platform/FileRoutines.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel {
namespace {

struct Line {
    std::string_view text;  // without its line break
    std::string_view eol;   // "\r\n", "\n", "\r" or "" on a last line without one
};

std::vector<Line> splitLines(std::string_view contents)
{
    std::vector<Line> lines;
    size_t p = 0;
    while (p < contents.size()) {
        const size_t start = p;
        while (p < contents.size() && contents[p] != '\n' && contents[p] != '\r') ++p;
        const size_t textEnd = p;
        if (p < contents.size())
            p += (contents[p] == '\r' && p + 1 < contents.size() && contents[p + 1] == '\n') ? 2 : 1;
        lines.push_back({contents.substr(start, textEnd - start), contents.substr(textEnd, p - textEnd)});
    }
    return lines;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// What one line of the file is.
struct Parsed {
    enum Kind { Blank, Comment, Section, Key } kind;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

Parsed parse(std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (t.empty()) return {Parsed::Blank, {}, {}};
    if (t.front() == ';') return {Parsed::Comment, {}, {}};
    if (t.front() == '[') {
        std::string_view name = t.substr(1);
        if (const size_t close = name.find(']'); close != std::string_view::npos) name = name.substr(0, close);
        return {Parsed::Section, trimmed(name), {}};
    }
    // A line without "=" is a key with an empty value.
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {Parsed::Key, t, {}};
    return {Parsed::Key, trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

struct Found {
    bool section = false;
    size_t sectionLine = 0;
    size_t lastContentLine = 0;  // last non-blank line of the section (its header at least)
    bool key = false;
    size_t keyLine = 0;
};

Found find(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Found found;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed line = parse(lines[i].text);
        if (line.kind == Parsed::Section) {
            if (inSection) break;  // the first matching section ends here
            if (sameName(line.name, section)) {
                inSection = true;
                found.section = true;
                found.sectionLine = found.lastContentLine = i;
            }
            continue;
        }
        if (!inSection) continue;
        if (line.kind != Parsed::Blank) found.lastContentLine = i;
        if (line.kind == Parsed::Key && sameName(line.name, key)) {
            found.key = true;
            found.keyLine = i;
            break;
        }
    }
    return found;
}

// The line break new lines get: the file's own first one, else CR LF.
std::string_view lineBreakOf(const std::vector<Line>& lines)
{
    for (const Line& line : lines)
        if (!line.eol.empty()) return line.eol;
    return "\r\n";
}

bool breaksFormat(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

// Reads the whole file through the file seam, opened with `access` (O_RDONLY, or O_RDWR to
// refuse a file that may not be written); 0 or -errno, -EFBIG for a file over the size limit.
int readAll(const std::string& path, std::string& contents, int access)
{
    FileSystem& fs = fileSystem();
    const int fd = fs.open(path, access, 0);
    if (fd < 0) return fd;
    char buffer[65536];
    for (;;) {
        const ssize_t n = fs.read(fd, buffer, sizeof buffer);
        if (n < 0 || contents.size() + size_t(n) > IniFile::maxFileSize) {
            fs.close(fd);
            return n < 0 ? int(n) : -EFBIG;
        }
        if (n == 0) break;
        contents.append(buffer, size_t(n));
    }
    return fs.close(fd);
}

// Writes `contents` to a new file beside `path` and renames it over `path`; 0, or -errno of the
// step that failed.
int replaceFile(const std::string& path, std::string_view contents, const struct stat* old)
{
    FileSystem& fs = fileSystem();
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    fs.unlink(temporary);  // a leftover of a run of the same number (removeLeftovers takes the others)
    const int fd = fs.open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return fd;
    int error = 0;
    if (old) ::fchmod(fd, old->st_mode & 07777);  // keep the old file's permissions
    for (size_t done = 0; !error && done < contents.size();) {
        const ssize_t n = fs.write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0)
            error = n < 0 ? int(n) : -EIO;
        else
            done += size_t(n);
    }
    if (!error) error = fs.fsync(fd);
    if (const int closed = fs.close(fd); !error) error = closed;
    if (!error) error = fs.rename(temporary, path);
    if (error) {
        fs.unlink(temporary);
        return error;
    }
    // Make the rename itself durable; a failure here leaves a complete file all the same.
    const std::string folder = folderOf(path);
    const int dirFd = fs.open(folder, O_RDONLY | O_DIRECTORY, 0);
    if (dirFd >= 0) {
        fs.fsync(dirFd);
        fs.close(dirFd);
    }
    return 0;
}

// A symbolic link to the INI file is kept: the file it points to is replaced.
std::string writeTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

void IniFile::removeLeftovers() const
{
    const auto tmp = [](std::string_view rest) { return rest == ".tmp"; };
    removeLeftoversOfEndedProcesses(path_, ".", tmp);
    if (const std::string target = writeTarget(path_); target != path_)
        removeLeftoversOfEndedProcesses(target, ".", tmp);
}

std::string IniFile::valueIn(std::string_view contents, std::string_view section, std::string_view key,
                             std::string_view fallback)
{
    const std::vector<Line> lines = splitLines(contents);
    const Found found = find(lines, section, key);
    std::string_view value = found.key ? parse(lines[found.keyLine].text).value : fallback;
    if (found.key && value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, maxValueLength));
}

std::string IniFile::withValue(std::string_view contents, std::string_view section, std::string_view key,
                               std::string_view value)
{
    const std::vector<Line> lines = splitLines(contents);
    const Found found = find(lines, section, key);
    const std::string_view eol = lineBreakOf(lines);
    std::string out;
    out.reserve(contents.size() + section.size() + key.size() + value.size() + 8);

    if (!found.section) {
        out.append(contents);
        if (!lines.empty()) {
            if (lines.back().eol.empty()) out.append(eol);
            if (parse(lines.back().text).kind != Parsed::Blank) out.append(eol);  // a blank line between sections
        }
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (found.key && i == found.keyLine) {
            // The key keeps its spelling; the line its break.
            out.append(parse(line.text).name).append("=").append(value).append(line.eol);
            continue;
        }
        out.append(line.text).append(line.eol);
        if (!found.key && i == found.lastContentLine) {
            if (line.eol.empty()) out.append(eol);
            out.append(key).append("=").append(value).append(eol);
        }
    }
    return out;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    std::string contents;
    if (readAll(path_, contents, O_RDONLY) != 0) return std::string(fallback.substr(0, maxValueLength));
    return valueIn(contents, section, key, fallback);
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    lastError_ = 0;
    if (section.empty() || key.empty() || breaksFormat(section) || breaksFormat(key) || breaksFormat(value) ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos || trimmed(key) != key ||
        trimmed(section) != section || key.front() == ';' || key.front() == '[')
        return false;
    const std::string target = writeTarget(path_);
    std::string contents;
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // Read and write access: a file that may not be written is refused, not replaced.
    const int read = readAll(target, contents, O_RDWR);
    if (read != 0 && !(read == -ENOENT && !existed)) {
        lastError_ = -read;
        return false;
    }
    const std::string updated = withValue(contents, section, key, value);
    if (existed && updated == contents) return true;  // nothing to change
    lastError_ = -replaceFile(target, updated, existed ? &old : nullptr);
    return lastError_ == 0;
}

}  // namespace vantorel
