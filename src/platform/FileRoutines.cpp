// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX file calls behind the FileSystem seam.
#include "platform/FileRoutines.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel {
namespace {
FileSystem& realFileSystem()
{
    static FileSystem real;
    return real;
}
FileSystem* current = nullptr;

template <typename T> T orErrno(T result) { return result < 0 ? T(-errno) : result; }
}  // namespace

// Only regular files are opened (and folders asked for with O_DIRECTORY): a FIFO or a device
// could hold the open or a read for ever, or give data without end. A special file is refused
// before it is opened, as opening some devices acts on them; the open never waits, and the
// descriptor is checked again in case the name was changed in between.
int FileSystem::open(const std::string& path, int flags, int mode)
{
    const bool wantsFolder = (flags & O_DIRECTORY) != 0;
    const auto refusal = [](const struct stat& st) { return S_ISDIR(st.st_mode) ? -EISDIR : -EACCES; };
    if (struct stat st; !wantsFolder && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refusal(st);
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 || wantsFolder) return orErrno(fd);
    struct stat st;
    if (const int error = ::fstat(fd, &st) != 0 ? -errno : S_ISREG(st.st_mode) ? 0 : refusal(st); error != 0) {
        ::close(fd);
        return error;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

ssize_t FileSystem::read(int fd, void* buffer, size_t size)
{
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return orErrno(n);
}

ssize_t FileSystem::write(int fd, const void* buffer, size_t size)
{
    ssize_t n;
    do n = ::write(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return orErrno(n);
}

ssize_t FileSystem::pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    ssize_t n;
    do n = ::pwrite(fd, buffer, size, offset);
    while (n < 0 && errno == EINTR);
    return orErrno(n);
}

int FileSystem::ftruncate(int fd, off_t length)
{
    int r;
    do r = ::ftruncate(fd, length);
    while (r < 0 && errno == EINTR);
    return orErrno(r);
}

int FileSystem::flock(int fd, int operation) { return orErrno(::flock(fd, operation)); }

int FileSystem::fsync(int fd) { return orErrno(::fsync(fd)); }
// close() is not retried on EINTR: on Linux the descriptor is gone either way.
int FileSystem::close(int fd) { return orErrno(::close(fd)); }
int FileSystem::rename(const std::string& from, const std::string& to)
{
    return orErrno(std::rename(from.c_str(), to.c_str()));
}
int FileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    return orErrno(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}
int FileSystem::link(const std::string& from, const std::string& to)
{
    return orErrno(::link(from.c_str(), to.c_str()));
}
int FileSystem::unlink(const std::string& path) { return orErrno(::unlink(path.c_str())); }

FileSystem& fileSystem() { return current ? *current : realFileSystem(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(current) { current = &replacement; }
ScopedFileSystem::~ScopedFileSystem() { current = previous_; }

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void removeLeftoversOfEndedProcesses(const std::string& path, std::string_view infix,
                                     const std::function<bool(std::string_view rest)>& restFits)
{
    const size_t slash = path.rfind('/');
    const std::string folder = folderOf(path);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(infix);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view afterPrefix = name.substr(prefix.size());
        const size_t digits = afterPrefix.find_first_not_of("0123456789");
        const std::string_view number = afterPrefix.substr(0, digits);
        if (number.empty() || number.size() > 9 || number.front() == '0') continue;
        if (!restFits(digits == std::string_view::npos ? std::string_view() : afterPrefix.substr(digits))) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(number)));
        // EPERM: the process runs, under another user.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        leftovers.emplace_back(folder + "/" + std::string(name));
    }
    ::closedir(listing);
    for (const std::string& leftover : leftovers) {
        struct stat st;
        if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fileSystem().unlink(leftover);
    }
}

int inOutCodeFromErrno(int error)
{
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return 5;
    case ENOSPC:
    case EDQUOT: return 101;  // "disk full", as a write cut short by a full disk
    case EIO: return 1117;    // the system's "device I/O error"
    default:
        // Keep other errno values recognisable without colliding with the table's codes.
        return error <= 5 || error == 100 || error == 101 || error == 103 || error == 106 ? 10000 + error : error;
    }
}

}  // namespace vantorel
