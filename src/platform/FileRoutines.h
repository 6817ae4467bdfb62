// SPDX-License-Identifier: GPL-3.0-or-later
// The game's file steps (open, read, write, close, ...): POSIX calls behind one replaceable seam, each
// failure an InOutError.
#pragma once

#include <cstddef>
#include <string>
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

// The I/O code the game reports for a system error: the codes of the message table where
// one fits (2 not found, 3 bad name, 4 too many open files, 5 access denied, 101 disk full or
// over quota), else a code of its own that cannot be mistaken for one of them.
int inOutCodeFromErrno(int error);

}  // namespace vantorel
