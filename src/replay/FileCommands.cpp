// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver's file commands, straight to the system, never through the fault seam.
#include "replay/FileCommands.h"

#include "replay/DriverOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel {

namespace {

std::string errnoText() { return std::strerror(errno); }

void writeFixture(const ScriptCommand& c)
{
    const int fd = ::open(c.text.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failCommand(c, "write " + c.text + ": " + errnoText());
    size_t done = 0;
    while (done < c.bytes.size()) {
        const ssize_t n = ::write(fd, c.bytes.data() + done, c.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = errnoText();
            ::close(fd);
            failCommand(c, "write " + c.text + ": " + why);
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) failCommand(c, "write " + c.text + ": " + errnoText());
}

void removeFixture(const ScriptCommand& c)
{
    struct stat st;
    if (::lstat(c.text.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        failCommand(c, "remove " + c.text + ": " + errnoText());
    }
    const int r = S_ISDIR(st.st_mode) ? ::rmdir(c.text.c_str()) : ::unlink(c.text.c_str());
    if (r != 0) failCommand(c, "remove " + c.text + ": " + errnoText());
}

void mkdirFixture(const ScriptCommand& c)
{
    if (::mkdir(c.text.c_str(), 0755) == 0) return;
    struct stat st;
    if (errno == EEXIST && ::stat(c.text.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    failCommand(c, "mkdir " + c.text + ": " + errnoText());
}

void chmodFixture(const ScriptCommand& c)
{
    if (::chmod(c.text.c_str(), static_cast<mode_t>(c.value)) != 0)
        failCommand(c, "chmod " + c.text + ": " + errnoText());
}

void hexdumpFixture(const ScriptCommand& c)
{
    struct stat st;
    if (::stat(c.text.c_str(), &st) != 0) {
        if (errno != ENOENT) failCommand(c, "hexdump " + c.text + ": " + errnoText());
        printLine("file " + c.text + " missing");
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        printLine("file " + c.text + " folder");
        return;
    }
    std::string bytes;
    if (!readAll(c.text.c_str(), bytes)) failCommand(c, "hexdump " + c.text + ": " + errnoText());
    if (bytes.empty()) {
        printLine("file " + c.text + " empty");
        return;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string line = "file " + c.text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 4 == 0) line += ' ';
        const auto b = static_cast<unsigned char>(bytes[i]);
        line += hex[b >> 4];
        line += hex[b & 15];
    }
    printLine(line);
}

void listFixture(const ScriptCommand& c)
{
    DIR* dir = ::opendir(".");
    if (!dir) failCommand(c, "list: " + errnoText());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const bool folder = ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        names.push_back(folder ? name + "/" : name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    std::string line = "files";
    for (const auto& name : names) line += " " + name;
    printLine(line);
}

}  // namespace

void runFileCommand(const ScriptCommand& c)
{
    switch (c.kind) {
    case ScriptCommandKind::Write: writeFixture(c); break;
    case ScriptCommandKind::Remove: removeFixture(c); break;
    case ScriptCommandKind::Mkdir: mkdirFixture(c); break;
    case ScriptCommandKind::Chmod: chmodFixture(c); break;
    case ScriptCommandKind::Hexdump: hexdumpFixture(c); break;
    case ScriptCommandKind::List: listFixture(c); break;
    case ScriptCommandKind::Echo: printLine("# " + c.text); break;
    default: break;
    }
}

bool readAll(const char* name, std::string& out)
{
    FILE* file = std::strcmp(name, "-") == 0 ? stdin : std::fopen(name, "rb");
    if (!file) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    const bool good = !std::ferror(file);
    if (file != stdin) std::fclose(file);
    return good;
}

}  // namespace vantorel
