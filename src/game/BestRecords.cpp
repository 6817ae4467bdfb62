// Reading and storing the best-records file through the file seam.
#include "game/BestRecords.h"

#include "platform/Exception.h"
#include "platform/FileRoutines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantorel {
namespace {
constexpr int kRecordSize = 4;

[[noreturn]] void raiseSystem(long result) { throw EInOutError(inOutCodeFromErrno(static_cast<int>(-result))); }

// One open file, closed on every way out. A failing close is an error of its own only when
// nothing failed before it.
class OpenFile {
public:
    OpenFile(const std::string& path, int flags, int mode) : fd_(fileSystem().open(path, flags, mode))
    {
        if (fd_ < 0) raiseSystem(fd_);
    }
    ~OpenFile()
    {
        if (fd_ >= 0) fileSystem().close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }
    void close()
    {
        const int result = fileSystem().close(fd_);
        fd_ = -1;
        if (result < 0) raiseSystem(result);
    }

private:
    int fd_;
};

int32_t readRecord(int fd)
{
    unsigned char bytes[kRecordSize];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = fileSystem().read(fd, bytes + got, sizeof bytes - got);
        if (n < 0) raiseSystem(n);
        if (n == 0) throw EInOutError(100);
        got += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void writeRecord(int fd, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    const unsigned char bytes[kRecordSize] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    const ssize_t n = fileSystem().write(fd, bytes, sizeof bytes);
    if (n < 0) raiseSystem(n);
    if (n < kRecordSize) throw EInOutError(101);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}
} // namespace

void readBestRecords(const std::string& path, int32_t& typeBest, int32_t& hitBest)
{
    // Read and write access, as the records file has always been opened: a file that may not
    // be written is refused here already.
    OpenFile file(path, O_RDWR, 0);
    typeBest = readRecord(file.fd());
    hitBest = readRecord(file.fd());
    file.close();
}

void writeBestRecords(const std::string& path, int32_t typeBest, int32_t hitBest)
{
    // An existing file that may not be written stays as it is; one that may keeps its mode.
    int mode = 0644;
    if (struct stat existing; ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = static_cast<int>(existing.st_mode & 07777);
    {
        const int fd = fileSystem().open(path, O_WRONLY, 0);
        if (fd >= 0) {
            fileSystem().close(fd);
        } else if (fd != -ENOENT) {
            raiseSystem(fd);
        }
    }

    const std::string fresh = path + ".new";
    try {
        OpenFile file(fresh, O_WRONLY | O_CREAT | O_TRUNC, mode);
        writeRecord(file.fd(), typeBest);
        writeRecord(file.fd(), hitBest);
        if (const int r = fileSystem().fsync(file.fd()); r < 0) raiseSystem(r);
        file.close();
        if (const int r = fileSystem().rename(fresh, path); r < 0) raiseSystem(r);
    } catch (...) {
        fileSystem().unlink(fresh);
        throw;
    }

    // Make the rename itself durable; the records are already safe if this fails.
    const int dir = fileSystem().open(folderOf(path), O_RDONLY | O_DIRECTORY, 0);
    if (dir >= 0) {
        fileSystem().fsync(dir);
        fileSystem().close(dir);
    }
}

} // namespace vantorel
