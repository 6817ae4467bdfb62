// SPDX-License-Identifier: GPL-3.0-or-later
// The file seam: errno values become the game's I/O codes, and only regular files are opened.
#include "platform/FileRoutines.h"

#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantorel;

// A full disk and an exhausted quota read "ﾃﾞｨｽｸがいっぱいです" (101), like a write cut short.
TEST(InOutCode, SystemErrorsMapOntoTheMessageTable)
{
    struct Row {
        int error;
        int code;
    };
    const Row rows[] = {
        {ENOENT, 2},   {ENOTDIR, 3},  {EMFILE, 4}, {EACCES, 5},    {EISDIR, 5}, {EROFS, 5},
        {ENOSPC, 101}, {EDQUOT, 101}, {EIO, 1117}, {EINTR, 10004}, {EBADF, 9},
    };
    for (const Row& row : rows) EXPECT_EQ(inOutCodeFromErrno(row.error), row.code) << row.error;
}

// Only regular files are opened, and no open waits: a FIFO (which would wait for a writer, or
// give no end of waiting reads), a device (endless data), a socket or a folder in place of a
// file is refused at once, access denied, for every way the program opens its files. A
// folder asked for as one still opens, and a regular file opens as a normal, blocking descriptor.
TEST(FileSystemOpen, RefusesAllButRegularFiles)
{
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("/dev/zero", path("zero").c_str()), 0);
    ASSERT_EQ(::symlink("fifo", path("link-to-fifo").c_str()), 0);
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    FileSystem fs;
    struct Row {
        const char* name;
        int error;
    };
    const Row rows[] = {
        {"fifo", EACCES}, {"zero", EACCES}, {"link-to-fifo", EACCES}, {"folder", EISDIR}, {"socket", EACCES}};
    for (const Row& row : rows) {
        // The opens that never wait on a FIFO, even before this rule: a failure cannot hang the test.
        for (int flags : {O_RDWR, O_RDWR | O_CREAT, O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK}) {
            const int fd = fs.open(path(row.name), flags, 0644);
            EXPECT_EQ(fd, -row.error) << row.name << ", flags " << flags;
            if (fd >= 0) fs.close(fd);
        }
        EXPECT_EQ(inOutCodeFromErrno(row.error), 5);
    }
    ::close(listening);

    const int folder = fs.open(path("folder"), O_RDONLY | O_DIRECTORY, 0);
    EXPECT_GE(folder, 0);
    fs.close(folder);

    const int file = fs.open(path("file"), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    EXPECT_EQ(::fcntl(file, F_GETFL) & O_NONBLOCK, 0);
    fs.close(file);
}
