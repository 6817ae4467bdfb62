// SPDX-License-Identifier: GPL-3.0-or-later
// What a store that could not tidy up leaves beside "Best.dat" and "vantorel.ini", and the next
// start of the real program (the scripted driver, started as the game starts).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The driver linked as "vantorel" in bin/, the game folder work/ with a Readme and no records
// file (the driver's INI file is work/vantorel.ini: it keeps it in its working folder).
class Leftovers : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("bin");
        QDir(dir.path()).mkdir("work");
        ASSERT_TRUE(QFile::link(QStringLiteral(VANTOREL_REPLAY), path("bin/vantorel")));
        put("work/Readme.txt", "a\r\n");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList entries(const QString& folder) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
    // Runs the driver in work/ with `script`; its exit status.
    int run(const QByteArray& script) const
    {
        QProcess driver;
        driver.setWorkingDirectory(path("work"));
        driver.start(path("bin/vantorel"), {"-"});
        if (!driver.waitForStarted()) return -1;
        driver.write(script);
        driver.closeWriteChannel();
        if (!driver.waitForFinished(60'000)) {
            driver.kill();
            driver.waitForFinished();
            return -1;
        }
        return driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    }

    QTemporaryDir dir;
};

// A process number that no process has now: a child's that has ended.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}
}  // namespace

// A creation of "Best.dat" whose new file cannot be removed (`fault unlink EIO`) leaves it, with
// no message; the next start removes it, as it removes an INI file's temporary file left by a
// process that has ended, and keeps those of a process that runs (here, this test's).
TEST_F(Leftovers, TheNextStartRemovesThoseOfEndedProcesses)
{
    ASSERT_EQ(run("answer yes\nfault unlink EIO\nmenu I1\n"), 0);
    QStringList work = entries("work");
    ASSERT_EQ(work.size(), 4) << work.join(" ").toStdString() << " in " << path("work").toStdString();
    EXPECT_TRUE(work.filter("Best.dat.new-").size() == 1) << work.join(" ").toStdString();

    const QString running = QString::number(::getpid()), ended = QString::number(endedProcess());
    put("work/Best.dat.new-" + running + "-0", "a running copy's");
    put("work/vantorel.ini." + running + ".tmp", "a running copy's");
    put("work/vantorel.ini." + ended + ".tmp", "[Bounds]\r\nForm1.Bounds=1,2,3\r\n");
    ASSERT_EQ(run("menu T1\n"), 0);
    EXPECT_EQ(entries("work"), (QStringList{"Best.dat", "Best.dat.new-" + running + "-0", "Readme.txt", "vantorel.ini",
                                            "vantorel.ini." + running + ".tmp"}));
    EXPECT_EQ(entries("bin"), (QStringList{"vantorel"}));
}
