// SPDX-License-Identifier: GPL-3.0-or-later
// A file system that makes one chosen step fail: the fault seam of the tests and the driver.
#pragma once

#include "platform/FileRoutines.h"

#include <string>

namespace vantorel {

// The steps a fault can be injected at (Create is an open with O_CREAT; Write and ShortWrite
// count write and pwrite alike; Rename counts rename and renameNoReplace alike; Lock is flock,
// Truncate is ftruncate, Link is link).
enum class FileStep { Open, Create, Read, Write, ShortWrite, Fsync, Rename, Close, Unlink, Lock, Truncate, Link };
// The last step (a step added after it takes its place), so that every step can be walked.
constexpr FileStep kLastFileStep = FileStep::Link;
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
    int renameNoReplace(const std::string& from, const std::string& to) override;
    int link(const std::string& from, const std::string& to) override;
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

}  // namespace vantorel
