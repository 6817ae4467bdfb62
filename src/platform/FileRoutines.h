// SPDX-License-Identifier: GPL-3.0-or-later
// The game's file steps (open, read, write, close, ...): POSIX calls behind one replaceable seam, each
// failure an InOutError.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vantorel {

// The raw calls. Each returns the POSIX result, or -errno on failure.
// The program reaches the disk only through the current FileSystem, so tests and the
// scripted driver can make any step fail (replay/FaultInjectingFileSystem.h). open() opens regular files only, without
// waiting: a folder is refused with -EISDIR (unless O_DIRECTORY asks for one), a FIFO, socket or device with -EACCES.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int open(const std::string& path, int flags, int mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* buffer, size_t size);
    virtual ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset);
    virtual int ftruncate(int fd, off_t length);
    virtual int flock(int fd, int operation);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    // rename() that fails with -EEXIST rather than replace what has the new name; -EINVAL where
    // the file system cannot tell (then nothing is renamed).
    virtual int renameNoReplace(const std::string& from, const std::string& to);
    // A second name for a file; fails with -EEXIST rather than replace what has the new name.
    virtual int link(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
};

FileSystem& fileSystem();

// Installs another FileSystem for its lifetime.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

// The folder `path` lies in: "." for a bare name, "/" for a name right under the root.
std::string folderOf(const std::string& path);

// Removes the temporary files that processes of the game which no longer run left beside `path`
// (killed between making one and removing it): the names in its folder made of `path`'s own
// name, then `infix`, a process number, and a rest that `restFits`. A name of a process that
// still runs (another copy of the game storing right now, or this one) is left alone; so is
// anything but a regular file. Best effort: a name that cannot be removed stays, unreported.
void removeLeftoversOfEndedProcesses(const std::string& path, std::string_view infix,
                                     const std::function<bool(std::string_view rest)>& restFits);

// The I/O code the game reports for a system error: the codes of the message table where
// one fits (2 not found, 3 bad name, 4 too many open files, 5 access denied, 101 disk full or
// over quota), else a code of its own that cannot be mistaken for one of them.
int inOutCodeFromErrno(int error);

}  // namespace vantorel
