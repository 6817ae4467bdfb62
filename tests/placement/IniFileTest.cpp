// SPDX-License-Identifier: GPL-3.0-or-later
// The INI file: profile-function lookups, and writes that change only the one key's line.
#include "placement/IniFile.h"

#include "platform/FileRoutines.h"
#include "replay/FaultInjectingFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;

namespace {
std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

void writeFile(const std::string& path, const std::string& contents)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents.data(), qint64(contents.size()));
}
}  // namespace

// Names match without regard to case and surrounding blanks; the first section and key of
// the name count; one pair of matching quotes is stripped; values are cut at 1023 bytes.
TEST(IniRead, ProfileLookupRules)
{
    const std::string file = "top=outside\r\n"
                             "; Form1.Bounds=comment\r\n"
                             "[Other]\r\n"
                             "Form1.Bounds=other section\r\n"
                             "  [ bounds ]  \r\n"
                             "  form1.BOUNDS  =  1,2,3  \r\n"
                             "Form1.Bounds=second key\r\n"
                             "dq=\"quoted, with blanks \"\r\n"
                             "sq='single'\n"
                             "mixed=\"not matching'\r\n"
                             "lone=\"\r\n"
                             "inner=a\"b\"c\r"
                             "bare\r\n"
                             "empty=\r\n"
                             "[Bounds]\r\n"
                             "late=second section of the name\r\n";
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        std::string value;
    };
    const Row rows[] = {
        {"case and blanks", "Bounds", "Form1.Bounds", "1,2,3"},
        {"key outside any section", "Bounds", "top", "-"},
        {"other section", "Other", "form1.bounds", "other section"},
        {"double quotes stripped", "BOUNDS", "dq", "quoted, with blanks "},
        {"single quotes stripped", "Bounds", "sq", "single"},
        {"unmatched quotes kept", "Bounds", "mixed", "\"not matching'"},
        {"one quote kept", "Bounds", "lone", "\""},
        {"inner quotes kept", "Bounds", "inner", "a\"b\"c"},
        {"line without = is an empty key", "Bounds", "bare", ""},
        {"empty value", "Bounds", "empty", ""},
        {"later section of the same name unused", "Bounds", "late", "-"},
        {"missing key", "Bounds", "nothing", "-"},
        {"missing section", "Nowhere", "Form1.Bounds", "-"},
        {"comment is no key", "", "; Form1.Bounds", "-"},
    };
    for (const Row& row : rows) EXPECT_EQ(IniFile::valueIn(file, row.section, row.key, "-"), row.value) << row.name;

    const std::string longValue(1100, '7');
    EXPECT_EQ(IniFile::valueIn("[s]\nk=" + longValue + "\n", "s", "k", ""), longValue.substr(0, 1023));
    EXPECT_EQ(IniFile::valueIn("[s]\nk=\"" + longValue + "\"\n", "s", "k", ""), longValue.substr(0, 1023));
}

// A write changes the key's line only (or adds the key after the section's last line, or the
// section at the end) and keeps every other byte, line breaks included.
TEST(IniWrite, KeepsEverythingElse)
{
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    };
    const Row rows[] = {
        {"new file", "", "[Bounds]\r\nForm1.Bounds=V\r\n"},
        {"key replaced, its spelling kept",
         "; mine\r\n[other]\r\nx = 1\r\n\r\n[BOUNDS]\r\n  form1.bounds = old \r\nafter=2\r\n",
         "; mine\r\n[other]\r\nx = 1\r\n\r\n[BOUNDS]\r\nform1.bounds=V\r\nafter=2\r\n"},
        {"key added after the section's last line", "[Bounds]\nA=1\n; note\n\n[Next]\nB=2\n",
         "[Bounds]\nA=1\n; note\nForm1.Bounds=V\n\n[Next]\nB=2\n"},
        {"key added to a last section without a final break", "[Bounds]\nA=1", "[Bounds]\nA=1\nForm1.Bounds=V\n"},
        {"section appended after a blank line", "[Other]\nA=1\n", "[Other]\nA=1\n\n[Bounds]\nForm1.Bounds=V\n"},
        {"no second blank line", "[Other]\r\nA=1\r\n\r\n", "[Other]\r\nA=1\r\n\r\n[Bounds]\r\nForm1.Bounds=V\r\n"},
        {"last line without a break", "# x", "# x\r\n\r\n[Bounds]\r\nForm1.Bounds=V\r\n"},
        {"first of two keys", "[Bounds]\nForm1.Bounds=1\nForm1.Bounds=2\n",
         "[Bounds]\nForm1.Bounds=V\nForm1.Bounds=2\n"},
    };
    for (const Row& row : rows) {
        const std::string written = IniFile::withValue(row.before, "Bounds", "Form1.Bounds", "V");
        EXPECT_EQ(written, row.after) << row.name;
        EXPECT_EQ(IniFile::valueIn(written, "Bounds", "Form1.Bounds", "-"), "V") << row.name;
    }
}

// On disk: a missing file reads as the default and is created by the first write; a file that
// cannot be written reports it; a failed step leaves the old file whole and no stray file.
class IniFileOnDisk : public testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(IniFileOnDisk, MissingFileThenCreated)
{
    IniFile ini(path("game.ini"));
    EXPECT_EQ(ini.readString("Bounds", "Form1.Bounds", "none"), "none");
    ASSERT_TRUE(ini.writeString("Bounds", "Form1.Bounds", "0,1,2,3,4,5,6,7,8"));
    EXPECT_EQ(readFile(path("game.ini")), "[Bounds]\r\nForm1.Bounds=0,1,2,3,4,5,6,7,8\r\n");
    ASSERT_TRUE(ini.writeString("bounds", "form1.bounds", "9"));
    EXPECT_EQ(ini.readString("BOUNDS", "FORM1.BOUNDS", ""), "9");
    EXPECT_EQ(entries(), QStringList{"game.ini"});
}

TEST_F(IniFileOnDisk, UnwritablePlacesFail)
{
    writeFile(path("plain"), "x");
    // A folder that is a regular file refuses even root.
    EXPECT_FALSE(IniFile(path("plain") + "/game.ini").writeString("Bounds", "k", "v"));
    EXPECT_FALSE(IniFile(path("missing") + "/game.ini").writeString("Bounds", "k", "v"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("game.ini"));
    EXPECT_FALSE(IniFile(path("game.ini")).writeString("Bounds", "k", "v"));
    EXPECT_EQ(IniFile(path("game.ini")).readString("Bounds", "k", "d"), "d");
}

TEST_F(IniFileOnDisk, BadNamesAndValuesAreRefused)
{
    IniFile ini(path("game.ini"));
    EXPECT_FALSE(ini.writeString("", "k", "v"));
    EXPECT_FALSE(ini.writeString("s", "", "v"));
    EXPECT_FALSE(ini.writeString("s", "a=b", "v"));
    EXPECT_FALSE(ini.writeString("s", ";k", "v"));
    EXPECT_FALSE(ini.writeString("s]", "k", "v"));
    EXPECT_FALSE(ini.writeString("s", "k", "two\nlines"));
    EXPECT_FALSE(ini.writeString("s", " k", "v"));
    EXPECT_EQ(entries(), QStringList{});
}

TEST_F(IniFileOnDisk, FailedStepKeepsTheOldFile)
{
    const std::string before = "; keep me\r\n[Bounds]\r\nForm1.Bounds=old\r\n";
    for (FileStep step : {FileStep::Open, FileStep::Read, FileStep::Create, FileStep::Write, FileStep::Fsync,
                          FileStep::Close, FileStep::Rename}) {
        writeFile(path("game.ini"), before);
        FaultInjectingFileSystem faults;
        ScopedFileSystem scoped(faults);
        faults.arm(step, EIO);
        IniFile ini(path("game.ini"));
        EXPECT_FALSE(ini.writeString("Bounds", "Form1.Bounds", "new")) << fileStepName(step);
        EXPECT_EQ(ini.lastError(), EIO) << "the failed step's error is kept for the message";
        EXPECT_TRUE(faults.fired()) << fileStepName(step);
        EXPECT_EQ(readFile(path("game.ini")), before) << fileStepName(step);
        EXPECT_EQ(entries(), QStringList{"game.ini"}) << fileStepName(step);
    }

    // A short write is no failure: the rest is written after it.
    writeFile(path("game.ini"), before);
    FaultInjectingFileSystem faults;
    ScopedFileSystem scoped(faults);
    faults.arm(FileStep::ShortWrite, 0);
    EXPECT_TRUE(IniFile(path("game.ini")).writeString("Bounds", "Form1.Bounds", "new"));
    EXPECT_TRUE(faults.fired());
    EXPECT_EQ(readFile(path("game.ini")), "; keep me\r\n[Bounds]\r\nForm1.Bounds=new\r\n");
}

TEST_F(IniFileOnDisk, PermissionsAndLinksKept)
{
    writeFile(path("real.ini"), "[Bounds]\n");
    ASSERT_EQ(::chmod(path("real.ini").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.ini", path("link.ini").c_str()), 0);
    ASSERT_TRUE(IniFile(path("link.ini")).writeString("Bounds", "k", "v"));
    struct stat st;
    ASSERT_EQ(::lstat(path("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is not replaced by a file";
    EXPECT_EQ(readFile(path("real.ini")), "[Bounds]\nk=v\n");
    ASSERT_EQ(::stat(path("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace {
// The system refuses to open for writing a file without write permission, except to root,
// which these tests may run as: this seam refuses such opens for everyone.
class PermissionsHold final : public FileSystem {
public:
    int open(const std::string& path, int flags, int mode) override
    {
        struct stat st;
        if ((flags & O_ACCMODE) != O_RDONLY && ::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
            return -EACCES;
        return FileSystem::open(path, flags, mode);
    }
};
}  // namespace

// A read-only file in a folder that may be written is refused: it is read as before, never
// replaced, and keeps its mode (a file the user made read-only is not written behind their back).
TEST_F(IniFileOnDisk, ReadOnlyFileIsRefused)
{
    const std::string before = "[Bounds]\r\nForm1.Bounds=old\r\n";
    writeFile(path("game.ini"), before);
    ASSERT_EQ(::chmod(path("game.ini").c_str(), 0444), 0);
    PermissionsHold permissions;
    ScopedFileSystem scoped(permissions);
    IniFile ini(path("game.ini"));
    EXPECT_EQ(ini.readString("Bounds", "Form1.Bounds", ""), "old");
    EXPECT_FALSE(ini.writeString("Bounds", "Form1.Bounds", "new"));
    EXPECT_FALSE(ini.writeString("Bounds", "Form1.Bounds", "old")) << "refused even with nothing to change";
    EXPECT_EQ(readFile(path("game.ini")), before);
    struct stat st;
    ASSERT_EQ(::stat(path("game.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(entries(), QStringList{"game.ini"});
}

// A file bigger than any placement file is not read to the end (an endless one would take all
// memory): reads give the default, writes fail and leave it alone. One at the limit still works.
TEST_F(IniFileOnDisk, OversizedFileIsNotRead)
{
    const std::string head = "[Bounds]\r\nForm1.Bounds=old\r\n;";
    std::string atLimit = head + std::string(IniFile::maxFileSize - head.size() - 2, 'x') + "\r\n";
    writeFile(path("game.ini"), atLimit);
    EXPECT_EQ(IniFile(path("game.ini")).readString("Bounds", "Form1.Bounds", "d"), "old");

    const std::string over = atLimit + "x";
    writeFile(path("game.ini"), over);
    IniFile ini(path("game.ini"));
    EXPECT_EQ(ini.readString("Bounds", "Form1.Bounds", "d"), "d");
    EXPECT_FALSE(ini.writeString("Bounds", "Form1.Bounds", "new"));
    EXPECT_EQ(readFile(path("game.ini")), over);
    EXPECT_EQ(entries(), QStringList{"game.ini"});
}
