// The run time's file routines: POSIX calls behind one replaceable seam, each failure an EInOutError.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace vantorel {

// The raw calls. Each returns the POSIX result, or -errno on failure.
// The program reaches the disk only through the current FileSystem, so tests and the
// scripted driver can make any step fail. open() opens regular files only, without waiting: a
// folder is refused with -EISDIR (unless O_DIRECTORY asks for one), a FIFO, socket or device
// with -EACCES.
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

// The I/O code the run time reports for a system error: the codes of its message table where
// one fits (2 not found, 3 bad name, 4 too many open files, 5 access denied, 101 disk full or
// over quota), else a code of its own that cannot be mistaken for one of them.
int inOutCodeFromErrno(int error);

// The steps a fault can be injected at (Create is an open with O_CREAT; Write and ShortWrite
// count write and pwrite alike; Lock is flock, Truncate is ftruncate).
enum class FileStep { Open, Create, Read, Write, ShortWrite, Fsync, Rename, Close, Unlink, Lock, Truncate };
const char* fileStepName(FileStep step);
bool fileStepFromName(const std::string& name, FileStep& step);

// Passes every call to the real file system except the chosen step, which fails with the given
// errno (ShortWrite writes one byte less than asked, at most once per call). Used by the fault
// tests and by the driver's `fault` command.
class FaultInjectingFileSystem : public FileSystem {
public:
    // Fails the `nth` (1-based) call of `step` from now on, and only that one; 0 disarms.
    void arm(FileStep step, int error, int nth = 1);
    void disarm() { armed_ = false; }
    bool fired() const { return fired_; }

    int open(const std::string& path, int flags, int mode) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    int ftruncate(int fd, off_t length) override;
    int flock(int fd, int operation) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;

private:
    bool hit(FileStep step);
    FileSystem real_;
    bool armed_ = false;
    bool fired_ = false;
    FileStep step_ = FileStep::Open;
    int error_ = 0;
    int remaining_ = 0;
};

} // namespace vantorel
