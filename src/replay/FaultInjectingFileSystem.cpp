// SPDX-License-Identifier: GPL-3.0-or-later
// The fault-injecting file system: every call passes to the real one except the armed step.
#include "replay/FaultInjectingFileSystem.h"

#include <fcntl.h>
#include <iterator>

namespace vantorel {

namespace {
struct StepName {
    FileStep step;
    const char* name;
};
constexpr StepName stepNames[] = {
    {FileStep::Open, "open"},     {FileStep::Create, "create"},         {FileStep::Read, "read"},
    {FileStep::Write, "write"},   {FileStep::ShortWrite, "shortwrite"}, {FileStep::Fsync, "fsync"},
    {FileStep::Rename, "rename"}, {FileStep::Close, "close"},           {FileStep::Unlink, "unlink"},
    {FileStep::Lock, "lock"},     {FileStep::Truncate, "truncate"},     {FileStep::Link, "link"},
};
static_assert(std::size(stepNames) == static_cast<size_t>(kLastFileStep) + 1, "every step has a name");
}  // namespace

const char* fileStepName(FileStep step)
{
    for (const auto& s : stepNames)
        if (s.step == step) return s.name;
    return "?";
}

// On an unknown name the result is false and `step` keeps its old value. Case counts.
bool fileStepFromName(const std::string& name, FileStep& step)
{
    for (const auto& s : stepNames)
        if (name == s.name) {
            step = s.step;
            return true;
        }
    return false;
}

// Arming replaces an earlier fault and clears fired(), even when nth is 0 and nothing is armed.
// The error is a positive errno; the calls return it negated.
void FaultInjectingFileSystem::arm(FileStep step, int error, int nth)
{
    armed_ = nth > 0;
    fired_ = false;
    step_ = step;
    error_ = error;
    remaining_ = nth;
}

// Counts down on calls of the armed step alone. With nth = 3 the first two calls leave 2 and 1 and
// pass; the third reaches 0, fires and disarms, so the fourth passes again.
bool FaultInjectingFileSystem::hit(FileStep step)
{
    if (!armed_ || step != step_) return false;
    if (--remaining_ > 0) return false;
    armed_ = false;
    fired_ = true;
    return true;
}

int FaultInjectingFileSystem::open(const std::string& path, int flags, int mode)
{
    return hit((flags & O_CREAT) ? FileStep::Create : FileStep::Open) ? -error_ : real_.open(path, flags, mode);
}
ssize_t FaultInjectingFileSystem::read(int fd, void* buffer, size_t size)
{
    return hit(FileStep::Read) ? -error_ : real_.read(fd, buffer, size);
}
ssize_t FaultInjectingFileSystem::write(int fd, const void* buffer, size_t size)
{
    if (hit(FileStep::Write)) return -error_;
    if (size > 0 && hit(FileStep::ShortWrite)) return real_.write(fd, buffer, size - 1);
    return real_.write(fd, buffer, size);
}
ssize_t FaultInjectingFileSystem::pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    if (hit(FileStep::Write)) return -error_;
    if (size > 0 && hit(FileStep::ShortWrite)) return real_.pwrite(fd, buffer, size - 1, offset);
    return real_.pwrite(fd, buffer, size, offset);
}
int FaultInjectingFileSystem::ftruncate(int fd, off_t length)
{
    return hit(FileStep::Truncate) ? -error_ : real_.ftruncate(fd, length);
}
int FaultInjectingFileSystem::flock(int fd, int operation)
{
    return hit(FileStep::Lock) ? -error_ : real_.flock(fd, operation);
}
int FaultInjectingFileSystem::fsync(int fd) { return hit(FileStep::Fsync) ? -error_ : real_.fsync(fd); }
int FaultInjectingFileSystem::close(int fd)
{
    if (hit(FileStep::Close)) {
        real_.close(fd);  // the descriptor is released all the same, as on Linux
        return -error_;
    }
    return real_.close(fd);
}
int FaultInjectingFileSystem::rename(const std::string& from, const std::string& to)
{
    return hit(FileStep::Rename) ? -error_ : real_.rename(from, to);
}
int FaultInjectingFileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    return hit(FileStep::Rename) ? -error_ : real_.renameNoReplace(from, to);
}
int FaultInjectingFileSystem::link(const std::string& from, const std::string& to)
{
    return hit(FileStep::Link) ? -error_ : real_.link(from, to);
}
int FaultInjectingFileSystem::unlink(const std::string& path)
{
    return hit(FileStep::Unlink) ? -error_ : real_.unlink(path);
}

}  // namespace vantorel
