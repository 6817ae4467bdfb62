// SPDX-License-Identifier: GPL-3.0-or-later
// Where the INI file lies: the program path as started and its ".ini" name.
#include "platform/ProgramPath.h"
#include "placement/PlacementStore.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;

namespace {
class ProgramPath : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
        makeExecutable(dir.filePath("bin/game"));
        ASSERT_EQ(::symlink("bin/game", QFile::encodeName(dir.filePath("link")).constData()), 0);
        oldDirectory = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(oldDirectory);
        setProgramArgv0(QFile::encodeName(QCoreApplication::arguments().front()).constData());
    }
    static void makeExecutable(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0755);
    }
    QString pathFor(const char* argv0)
    {
        setProgramArgv0(argv0);
        return programFilePath();
    }
    QTemporaryDir dir;
    QString oldDirectory;
};
}  // namespace

// argv[0] with a slash is taken as the system ran it, made absolute against the start-up
// directory and with links kept; a bare name is looked up along PATH.
TEST_F(ProgramPath, AsStarted)
{
    const QString d = QDir(dir.path()).absolutePath();
    EXPECT_EQ(pathFor("./bin/game"), d + "/bin/game");
    EXPECT_EQ(pathFor("bin//./game"), d + "/bin/game");
    EXPECT_EQ(pathFor("./link"), d + "/link") << "a symbolic link is not resolved";
    EXPECT_EQ(pathFor("bin/../link"), d + "/bin/../link") << "no lexical '..' behind a link";
    EXPECT_EQ(pathFor("/opt/x/game"), "/opt/x/game");

    setProgramArgv0("./bin/game");
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(programFilePath(), d + "/bin/game") << "the start-up directory counts, not the current one";
    QDir::setCurrent(dir.path());

    {
        ScopedEnv path("PATH", "/nonexistent::" + QFile::encodeName(d + "/bin"));
        EXPECT_EQ(pathFor("game"), d + "/bin/game");
        EXPECT_EQ(pathFor("link"), d + "/link") << "an empty PATH entry is the current directory";
        ::chmod(QFile::encodeName(d + "/bin/game").constData(), 0644);
        EXPECT_EQ(pathFor("game"), QCoreApplication::applicationFilePath()) << "not executable: not the program";
    }
    {
        ScopedEnv path("PATH", QByteArray("/nonexistent"));
        EXPECT_EQ(pathFor("game"), QCoreApplication::applicationFilePath());
        EXPECT_EQ(pathFor(""), QCoreApplication::applicationFilePath());
    }
}

// ".ini" replaces the extension of the file name, or is added when it has none.
TEST(IniFileName, ExtensionReplacedOrAdded)
{
    struct Row {
        const char* program;
        const char* ini;
    };
    const Row rows[] = {
        {"/usr/games/vantorel", "/usr/games/vantorel.ini"},
        {"/opt/game.d/vantorel", "/opt/game.d/vantorel.ini"},
        {"C:/Games/Vantorel.exe", "C:/Games/Vantorel.ini"},
        {"/x/vantorel.tar.gz", "/x/vantorel.tar.ini"},
        {"/x/vantorel.", "/x/vantorel.ini"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(changeFileExt(QString::fromLatin1(row.program), QStringLiteral(".ini")), QString::fromLatin1(row.ini))
            << row.program;
}
