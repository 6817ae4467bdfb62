// SPDX-License-Identifier: GPL-3.0-or-later
// Quit signals at the very start of the real program: each ends it normally, with status 0.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Starts the game in `folder` on the offscreen platform; with `pendingSignal`, that signal is
// sent to it before it is started and held back until the program lets it in, so it arrives at
// the first moment the program's own code runs.
// `noDisplay`: on the X11 platform with no display to reach, where the window platform cannot
// start at all.
// `closedStreams`: with standard input, output and error closed.
pid_t startGame(const QString& folder, int pendingSignal = 0, bool noDisplay = false, bool closedStreams = false)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(folder.toLocal8Bit().constData()) != 0) ::_exit(126);
    if (closedStreams)
        for (int fd = 0; fd <= 2; ++fd) ::close(fd);
    ::setenv("QT_QPA_PLATFORM", noDisplay ? "xcb" : "offscreen", 1);
    if (noDisplay) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    if (pendingSignal != 0) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, pendingSignal);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        ::raise(pendingSignal);
    }
    const char* program = VANTOREL_PROGRAM;
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
}

// The exit status, or -1 when the program has not ended after 30 s (it is then killed), or
// 128 + the signal that ended it.
int statusOf(pid_t pid)
{
    for (int i = 0; i < 3000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// Whether the process catches SIGTERM yet (the signal mask it catches, from /proc).
bool catchesTerm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// What descriptor `fd` of the process is open on ("/dev/null", "socket:[...]"), empty if none.
std::string openOn(pid_t pid, int fd)
{
    char target[256];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

class EarlySignals : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile readme(dir.filePath("Readme.txt"));
        ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
        readme.write("Vantorel\r\n");
    }
    QTemporaryDir dir;
};
}  // namespace

// A signal there before the program's first instruction (before its libraries' initialisers,
// long before the QApplication): the program still ends normally, before it asks for the window
// platform (which, with no display to reach, would end it with status 1).
TEST_F(EarlySignals, ASignalBeforeAnythingRuns)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EQ(statusOf(startGame(dir.path(), signal)), 0);
    }
    EXPECT_EQ(statusOf(startGame(dir.path(), SIGTERM, true)), 0) << "with no display";
    EXPECT_EQ(statusOf(startGame(dir.path(), 0, true)), 1) << "with no display and no signal";
}

// SIGTERM at a random moment of the first 100 ms after the program can catch it (the window
// platform starting, the main window being built, its first frames): status 0 every time.
TEST_F(EarlySignals, SigtermAtRandomMomentsOfTheStart)
{
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicros(0, 100000);
    for (int round = 0; round < 15; ++round) {
        const int delay = delayMicros(random);
        SCOPED_TRACE("SIGTERM " + std::to_string(delay) + " us after it could be caught");
        const pid_t pid = startGame(dir.path());
        ASSERT_GT(pid, 0);
        while (!catchesTerm(pid)) std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        EXPECT_EQ(statusOf(pid), 0);
    }
}

// Started with standard input, output and error closed, the program keeps descriptors 0 to 2 for
// them (on /dev/null) from the moment it catches the signals: the signals' socket never takes one,
// so what a library writes to standard output cannot end the game as a signal would. SIGTERM still
// ends it with status 0.
TEST_F(EarlySignals, ClosedStandardStreamsAreNeverTheSignalSocket)
{
    const pid_t pid = startGame(dir.path(), 0, false, true);
    ASSERT_GT(pid, 0);
    while (!catchesTerm(pid)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    for (int fd = 0; fd <= 2; ++fd) {
        SCOPED_TRACE("descriptor " + std::to_string(fd));
        EXPECT_EQ(openOn(pid, fd), "/dev/null");
    }
    // Once the window platform and the main window are up as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(openOn(pid, fd), "/dev/null") << "descriptor " << fd;
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(statusOf(pid), 0);
}
