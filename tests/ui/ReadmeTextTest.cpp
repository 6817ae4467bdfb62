// SPDX-License-Identifier: GPL-3.0-or-later
// The Readme loader: the text-line rules, the code page 932 decoding and the file errors.
#include "ui/ReadmeText.h"

#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "replay/FaultInjectingFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Hands out at most `limit` bytes per read, so every break, byte 26 and character lands on a
// chunk boundary somewhere.
class TricklingFileSystem final : public FileSystem {
public:
    explicit TricklingFileSystem(size_t limit) : limit_(limit) {}
    ssize_t read(int fd, void* buffer, size_t size) override
    {
        return FileSystem::read(fd, buffer, std::min(size, limit_));
    }

private:
    size_t limit_;
};

class ReadmeFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string write(const QByteArray& bytes, const char* name = "Readme.txt")
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    static QStringList read(const std::string& path)
    {
        QStringList lines;
        appendTextFileLines(path, lines);
        return lines;
    }
    static int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

    QTemporaryDir dir_;
};

struct LineRow {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

const QByteArray longLine(200'000, 'x');

const LineRow lineRows[] = {
    {"CR LF ends each line", "one\r\ntwo\r\n", {"one", "two"}},
    {"a CR alone ends a line", "one\rtwo", {"one", "two"}},
    {"last line without a break", "one\r\ntwo", {"one", "two"}},
    {"empty lines are lines", "\r\none\r\n\r\n", {"", "one", ""}},
    {"CR CR LF is an empty line and one break", "a\r\r\nb", {"a", "", "b"}},
    {"a lone LF stays in the line", "one\ntwo\n", {"one\ntwo\n"}},
    {"an LF after the CR LF starts the next line", "one\r\n\ntwo", {"one", "\ntwo"}},
    {"LF CR: the LF belongs to the line", "a\n\rb", {"a\n", "b"}},
    {"byte 26 in a line hides the rest", QByteArray("one\r\ntw\x1ao\r\nthree", 16), {"one", "tw"}},
    {"byte 26 at a line start", QByteArray("one\r\n\x1atwo", 9), {"one"}},
    {"byte 26 after a CR, before its LF", QByteArray("one\r\x1a\ntwo", 9), {"one"}},
    {"byte 26 first: no text", QByteArray("\x1aone\r\n", 6), {}},
    {"empty file", "", {}},
    {"Shift-JIS full-width and half-width",
     "\x83\x51\x81\x5b\x83\x80\r\n\xb9\xde\xb0\xd1(&G)\r\n",
     {u("ゲーム"), u("ｹﾞｰﾑ(&G)")}},
    {"backslash and tilde stay ASCII", "C:\\~\r\n", {"C:\\~"}},
    {"invalid bytes become U+FFFD",
     "A\x80"
     "B\xff"
     "C\xa0\r\nD",
     {u("A\uFFFDB\uFFFDC\uFFFD"), "D"}},
    {"a lead byte cut off by the line end", "A\x83\r\nB", {u("A\uFFFD"), "B"}},
    {"a lead byte before an LF keeps the LF", "\x81\nX", {u("\uFFFD\nX")}},
    {"a very long line is read whole", longLine + "\r\nend", {QString::fromLatin1(longLine), "end"}},
};

// Each row is read in large chunks and again one and three bytes at a time: the result must
// not depend on where the reads split the file.
TEST_F(ReadmeFile, TextLineRules)
{
    for (const LineRow& row : lineRows) {
        const std::string file = write(row.bytes);
        EXPECT_EQ(read(file), row.lines) << row.name;
        for (size_t limit : {size_t(1), size_t(3)}) {
            TricklingFileSystem trickle(limit);
            ScopedFileSystem scope(trickle);
            EXPECT_EQ(read(file), row.lines) << row.name << ", read " << limit << " at a time";
        }
    }
}

// Lines are appended after what the list already holds (the view's first empty line).
TEST_F(ReadmeFile, AppendsAfterExistingLines)
{
    QStringList lines{QString()};
    appendTextFileLines(write("a\r\nb\r\n"), lines);
    EXPECT_EQ(lines, QStringList({"", "a", "b"}));
}

// Every failing step raises InOutError with the step's I/O code; nothing is appended by a failed open.
TEST_F(ReadmeFile, OpenErrors)
{
    QStringList lines{"kept"};
    try {
        appendTextFileLines(path("Readme.txt"), lines);
        FAIL() << "a missing file must raise";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(error.message(), u("ﾌｧｲﾙが見つかりません"));
    }
    EXPECT_EQ(lines, QStringList{"kept"});

    // A folder of that name is refused: access denied.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Folder.txt"));
    try {
        read(path("Folder.txt"));
        FAIL() << "a folder must raise";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.code(), 5);
    }

    FaultInjectingFileSystem faults;
    ScopedFileSystem scope(faults);
    faults.arm(FileStep::Open, EACCES);
    const std::string file = write("a\r\n");
    try {
        read(file);
        FAIL() << "a refused open must raise";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.code(), 5);
    }
}

// A read that fails part-way keeps the lines before it and still closes the file.
TEST_F(ReadmeFile, ReadFailurePartWayKeepsEarlierLines)
{
    QByteArray bytes;
    QStringList all;
    for (int i = 0; i < 40'000; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        bytes += line + "\r\n";
        all << QString::fromLatin1(line);
    }
    const std::string file = write(bytes);
    const int descriptorsBefore = openDescriptors();

    FaultInjectingFileSystem faults;
    ScopedFileSystem scope(faults);
    faults.arm(FileStep::Read, EIO, 2);
    QStringList lines;
    try {
        appendTextFileLines(file, lines);
        FAIL() << "the failed read must raise";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.message(), u("I/O ｴﾗｰ (1117)"));
    }
    EXPECT_TRUE(faults.fired());
    ASSERT_GT(lines.size(), 0);
    ASSERT_LT(lines.size(), all.size());
    EXPECT_EQ(lines, all.mid(0, lines.size()));
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// A failing close after a complete read is an error too; all lines are there.
TEST_F(ReadmeFile, CloseFailureAfterAllLines)
{
    const std::string file = write("a\r\nb");
    FaultInjectingFileSystem faults;
    ScopedFileSystem scope(faults);
    faults.arm(FileStep::Close, EIO);
    QStringList lines;
    EXPECT_THROW(appendTextFileLines(file, lines), InOutError);
    EXPECT_EQ(lines, QStringList({"a", "b"}));
}

// The text is taken up to a capacity, line breaks counted: a text that fits is read whole, one
// byte more stops the reading with the view's "capacity used up" error at the line that does not
// fit, keeping the lines before it. Bytes after a byte 26 are not text and do not count.
TEST_F(ReadmeFile, TextUpToTheCapacity)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QStringList lines;  // read before the capacity of 10 bytes ran out
        bool fits;
    };
    const Row rows[] = {
        {"exactly 10 bytes", "abcd\r\nef\r\n", {"abcd", "ef"}, true},
        {"the last LF is one too many", "abcd\r\nefg\r\n", {"abcd"}, false},
        {"a last line without a break", "abcd\r\nefgh", {"abcd", "efgh"}, true},
        {"a last line one byte too long", "abcd\r\nefghi", {"abcd"}, false},
        {"one long line", QByteArray(11, 'x'), {}, false},
        {"a byte 26 ends the text in time", "abcd\r\nefgh\x1a" + QByteArray(100, 'x'), {"abcd", "efgh"}, true},
    };
    for (const Row& row : rows) {
        const std::string file = write(row.bytes);
        for (size_t limit : {size_t(1), size_t(64) * 1024}) {
            TricklingFileSystem trickle(limit);
            ScopedFileSystem scope(trickle);
            QStringList lines;
            bool refused = false;
            try {
                appendTextFileLines(file, lines, 10);
            } catch (const InOutError&) {
                ADD_FAILURE() << row.name << ": a file error";
            } catch (const Exception& error) {
                EXPECT_EQ(error.message(), textCapacityMessage());
                EXPECT_EQ(error.message(), u("RichEdit での行の挿入ｴﾗｰ"));
                refused = true;
            }
            EXPECT_EQ(refused, !row.fits) << row.name;
            EXPECT_EQ(lines, row.lines) << row.name << ", read " << limit << " at a time";
        }
    }
}

// A file without an end (a device, or one that keeps growing) stops at the capacity rather than
// taking all memory; the file is closed all the same.
TEST_F(ReadmeFile, EndlessFileStopsAtTheCapacity)
{
    class Endless final : public FileSystem {
    public:
        ssize_t read(int, void* buffer, size_t size) override
        {
            std::memset(buffer, 'x', size);
            bytesRead += size;
            return ssize_t(size);
        }
        size_t bytesRead = 0;
    } endless;
    const std::string file = write("");
    const int descriptorsBefore = openDescriptors();
    ScopedFileSystem scope(endless);
    size_t lines = 0;
    EXPECT_THROW(readTextFileLines(file, [&](std::string_view) { ++lines; }), Exception);
    EXPECT_EQ(lines, 0u);
    EXPECT_GE(endless.bytesRead, readmeTextCapacity);
    EXPECT_LE(endless.bytesRead, readmeTextCapacity + 64 * 1024);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

}  // namespace
