// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and storing the best-records file through the file seam.
#include "game/BestRecords.h"

#include "platform/Exception.h"
#include "platform/FileRoutines.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantorel {
namespace {
constexpr size_t kRecordSize = 4;
constexpr size_t kPairSize = 2 * kRecordSize;
// How long a store or a read waits for another copy of the game to let go of the file.
constexpr std::chrono::milliseconds kLockPatience{5000};

[[noreturn]] void raiseSystem(long result) { throw InOutError(inOutCodeFromErrno(static_cast<int>(-result))); }

// One open file, closed on every way out. A failing close is an error of its own only when
// nothing failed before it.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd)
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
    // For a file whose bytes are flushed already: a close that fails then loses nothing.
    void closeFlushed()
    {
        fileSystem().close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Takes an advisory lock that copies of the game share: 0, or -errno. A copy holds it only for
// one store, so waiting is short; a lock still held after kLockPatience is reported instead of
// hanging the game.
int lockWithPatience(int fd, int operation)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kLockPatience;
    milliseconds pause{1};
    for (;;) {
        const int result = fileSystem().flock(fd, operation | LOCK_NB);
        if (result != -EWOULDBLOCK || steady_clock::now() >= deadline) return result;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds{16});
    }
}

// The lock that copies of the game share the records file by.
void lock(int fd, int operation)
{
    if (const int result = lockWithPatience(fd, operation); result != 0) raiseSystem(result);
}

int32_t decode(const unsigned char* bytes)
{
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

void encode(int32_t value, unsigned char* bytes)
{
    const auto v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < kRecordSize; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads from the current offset until `size` bytes or the end of the file; how many it got.
size_t readUpTo(int fd, unsigned char* bytes, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = fileSystem().read(fd, bytes + got, size - got);
        if (n < 0) raiseSystem(n);
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

int32_t readRecord(int fd)
{
    unsigned char bytes[kRecordSize];
    if (readUpTo(fd, bytes, sizeof bytes) < sizeof bytes) throw InOutError(100);
    return decode(bytes);
}

// Puts back the bytes a failed store found (the first `size` of them; a longer file was cut
// to 8 bytes already). Best effort: the store's own error is the one reported.
void restore(int fd, const unsigned char* old, size_t size)
{
    if (size > 0) fileSystem().pwrite(fd, old, size, 0);
    if (size < kPairSize) fileSystem().ftruncate(fd, static_cast<off_t>(size));
    fileSystem().fsync(fd);
}
}  // namespace

void readBestRecords(const std::string& path, int32_t& typingBest, int32_t& hittingBest)
{
    // Read and write access, as the records file has always been opened: a file that may not
    // be written is refused here already.
    OpenFile file(fileSystem().open(path, O_RDWR, 0));
    lock(file.fd(), LOCK_SH);  // never half of another copy's store
    typingBest = readRecord(file.fd());
    hittingBest = readRecord(file.fd());
    file.close();
}

namespace {
// The bytes of a pair, typing record first.
void encodePair(int32_t typingBest, int32_t hittingBest, unsigned char* pair)
{
    encode(typingBest, pair);
    encode(hittingBest, pair + kRecordSize);
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Errors of a file system that cannot give a file a second name (FAT, many FUSE mounts).
bool cannotLink(int result) { return result == -EPERM || result == -EOPNOTSUPP || result == -ENOSYS; }

// Held by every copy of the game while it makes a missing records file, so that no two make it
// at once: the folder itself, locked exclusively. Where a folder cannot be read or locked (NFS
// locks only what is open for writing) a lock file of its own beside the records, which is kept
// (taking it away would let two copies hold the locks of two such files).
class CreationLock {
public:
    explicit CreationLock(const std::string& path)
    {
        const std::string folder = folderOf(path);
        fd_ = fileSystem().open(folder, O_RDONLY | O_DIRECTORY, 0);
        int result = fd_ < 0 ? fd_ : lockWithPatience(fd_, LOCK_EX);
        if (fd_ < 0 || result == -EBADF || result == -EINVAL || result == -EOPNOTSUPP) {
            if (fd_ >= 0) fileSystem().close(fd_);
            fd_ = fileSystem().open(path + ".lock", O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
            if (fd_ < 0) raiseSystem(fd_);
            result = lockWithPatience(fd_, LOCK_EX);
        }
        if (result != 0) {
            fileSystem().close(fd_);
            raiseSystem(result);
        }
    }
    ~CreationLock() { fileSystem().close(fd_); }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

private:
    int fd_ = -1;
};

// Makes a missing file whole under its name: the pair goes into a new file of a unique name in
// the same folder, is flushed, and the file is linked to `path`; where the file system has no
// links, it is renamed to `path` instead (never over a file that took the name). All of it under
// the creation lock, which every copy making the file takes. False when another copy made the
// file first (the name is then taken, and left as it is). The new name is gone whatever happens;
// a process killed before that leaves it beside the records, never in their place, and the next
// start of the game removes it (removeBestRecordsLeftovers).
bool createWhole(const std::string& path, const unsigned char* pair)
{
    static std::atomic<unsigned> made{0};
    const CreationLock creating(path);
    if (exists(path)) return false;  // another copy made it before this one had the lock
    std::string temporary;
    int fd = -EEXIST;
    // O_EXCL never follows a link or opens what is there already: a name taken is tried again.
    for (int attempt = 0; fd == -EEXIST && attempt < 100; ++attempt) {
        temporary = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
        fd = fileSystem().open(temporary, O_RDWR | O_CREAT | O_EXCL, 0666);
    }
    OpenFile file(fd);
    bool created = false;
    try {
        const ssize_t n = fileSystem().pwrite(file.fd(), pair, kPairSize, 0);
        if (n < 0) raiseSystem(n);
        if (static_cast<size_t>(n) < kPairSize) throw InOutError(101);
        if (const int r = fileSystem().fsync(file.fd()); r < 0) raiseSystem(r);
        file.close();
        int r = fileSystem().link(temporary, path);
        if (cannotLink(r)) {
            // The whole file takes the name itself: atomically never over another file where the
            // file system can say so, else only while the name is still free (no copy of the
            // game can take it meanwhile: they all wait for the creation lock).
            r = fileSystem().renameNoReplace(temporary, path);
            if (r == -EINVAL || r == -ENOSYS || r == -EOPNOTSUPP)
                r = exists(path) ? -EEXIST : fileSystem().rename(temporary, path);
        }
        if (r < 0 && r != -EEXIST) raiseSystem(r);
        created = r == 0;
    } catch (...) {
        fileSystem().unlink(temporary);
        throw;
    }
    if (exists(temporary)) fileSystem().unlink(temporary);
    return created;
}
}  // namespace

void removeBestRecordsLeftovers(const std::string& path)
{
    // "Best.dat.new-PID-N"
    removeLeftoversOfEndedProcesses(path, ".new-", [](std::string_view rest) {
        return rest.size() >= 2 && rest.front() == '-' &&
               rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
    });
}

namespace {
// The store of `game`'s record `value`; with `onlyIfBetter`, only when `value` beats the record
// the file holds (a file too short to hold it holds none).
bool store(const std::string& path, GameKind game, int32_t value, bool onlyIfBetter, int32_t& typingBest,
           int32_t& hittingBest)
{
    const bool typing = game == GameKind::Typing;
    int fd = fileSystem().open(path, O_RDWR, 0);
    if (fd == -ENOENT) {
        unsigned char pair[kPairSize];
        encodePair(typing ? value : typingBest, typing ? hittingBest : value, pair);
        if (createWhole(path, pair)) {
            (typing ? typingBest : hittingBest) = value;
            return true;
        }
        // Another copy was quicker (or the name is a link that points nowhere, which fails here).
        fd = fileSystem().open(path, O_RDWR, 0);
    }
    OpenFile file(fd);
    lock(file.fd(), LOCK_EX);

    // The pair as stored now; a ninth byte tells a longer file.
    unsigned char old[kPairSize + 1];
    const size_t had = readUpTo(file.fd(), old, sizeof old);
    const size_t ownOffset = typing ? 0 : kRecordSize;
    if (onlyIfBetter && had >= ownOffset + kRecordSize && decode(old + ownOffset) >= value) {
        if (had >= kRecordSize) typingBest = decode(old);
        if (had >= kPairSize) hittingBest = decode(old + kRecordSize);
        // Nothing was written: a close that fails now loses nothing, so it is not reported.
        return false;
    }
    (typing ? typingBest : hittingBest) = value;
    if (!typing && had >= kRecordSize) typingBest = decode(old);
    if (typing && had >= kPairSize) hittingBest = decode(old + kRecordSize);

    unsigned char pair[kPairSize];
    encodePair(typingBest, hittingBest, pair);
    // Cut a longer file before writing, so a store killed in between leaves the old pair whole.
    if (had > kPairSize)
        if (const int r = fileSystem().ftruncate(file.fd(), kPairSize); r < 0) raiseSystem(r);
    try {
        const ssize_t n = fileSystem().pwrite(file.fd(), pair, kPairSize, 0);
        if (n < 0) raiseSystem(n);
        if (static_cast<size_t>(n) < kPairSize) throw InOutError(101);
        if (const int r = fileSystem().fsync(file.fd()); r < 0) raiseSystem(r);
    } catch (...) {
        restore(file.fd(), old, std::min(had, kPairSize));
        throw;
    }
    // The new pair is on the disk: a failing close takes nothing back, so it is no failure of
    // the store (the game, its history and the file all say the record was stored).
    file.closeFlushed();  // also lets go of the lock
    return true;
}
}  // namespace

void writeBestRecords(const std::string& path, GameKind game, int32_t& typingBest, int32_t& hittingBest)
{
    store(path, game, game == GameKind::Typing ? typingBest : hittingBest, false, typingBest, hittingBest);
}

bool storeIfNewBest(const std::string& path, GameKind game, int32_t count, int32_t& typingBest, int32_t& hittingBest)
{
    return store(path, game, count, true, typingBest, hittingBest);
}

}  // namespace vantorel
