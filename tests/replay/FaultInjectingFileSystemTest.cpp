// SPDX-License-Identifier: GPL-3.0-or-later
// The fault injector: it fails exactly the armed call of the armed step, once, and passes the rest.
#include "replay/FaultInjectingFileSystem.h"

#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using namespace vantorel;

// The test uses one file throughout, and each arming is used up before the next, so the order of
// the calls matters.
TEST(FaultInjection, FailsOnlyTheNthCallOfTheArmedStep)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("f").toStdString();
    FaultInjectingFileSystem fs;
    fs.arm(FileStep::Write, ENOSPC, 2);

    const int fd = fs.open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fs.write(fd, "abcd", 4), 4);
    // With a count of 2, the first write passes and uses up one call; the second returns the
    // negated errno.
    EXPECT_EQ(fs.write(fd, "efgh", 4), -ENOSPC);
    EXPECT_TRUE(fs.fired());
    EXPECT_EQ(fs.write(fd, "ijkl", 4), 4);  // fires once only

    fs.arm(FileStep::ShortWrite, 0);
    EXPECT_EQ(fs.write(fd, "mnop", 4), 3);
    EXPECT_EQ(fs.close(fd), 0);

    fs.arm(FileStep::Create, EACCES);
    // The close above freed the lowest descriptor, so this open gets the same number back. It also
    // leaves Create armed for the next line, and the descriptor serves all the calls below.
    EXPECT_EQ(fs.open(path, O_RDWR, 0), fd) << "a plain open is not a create";
    EXPECT_EQ(fs.open(path, O_RDWR | O_CREAT, 0644), -EACCES);

    // A positioned write is a write to the fault steps, short writes included.
    fs.arm(FileStep::Write, EIO);
    EXPECT_EQ(fs.pwrite(fd, "abcd", 4, 0), -EIO);
    fs.arm(FileStep::ShortWrite, 0);
    EXPECT_EQ(fs.pwrite(fd, "wxyz", 4, 0), 3);
    fs.arm(FileStep::Lock, ENOLCK);
    EXPECT_EQ(fs.flock(fd, LOCK_EX | LOCK_NB), -ENOLCK);
    EXPECT_EQ(fs.flock(fd, LOCK_EX | LOCK_NB), 0);
    fs.arm(FileStep::Truncate, EIO);
    EXPECT_EQ(fs.ftruncate(fd, 2), -EIO);
    EXPECT_EQ(fs.ftruncate(fd, 2), 0);
    char back[8];
    // Only 2 of the 8 bytes asked for come back, so the second truncate took effect. They are "wx"
    // because the short write had put "wxy" at offset 0.
    EXPECT_EQ(::pread(fd, back, sizeof back, 0), 2);
    EXPECT_EQ(std::string(back, 2), "wx");
    fs.close(fd);
}

TEST(FaultInjection, StepNamesRoundTrip)
{
    for (int i = 0; i <= static_cast<int>(kLastFileStep); ++i) {
        const auto step = static_cast<FileStep>(i);
        FileStep back;
        ASSERT_TRUE(fileStepFromName(fileStepName(step), back)) << "step " << i << ": " << fileStepName(step);
        EXPECT_EQ(back, step);
    }
    FileStep unused;
    EXPECT_FALSE(fileStepFromName("flush", unused));
}
