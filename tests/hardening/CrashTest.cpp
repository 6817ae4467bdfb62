// Stores killed at random moments: "Best.dat" always holds one whole pair, the old or the new.
#include "game/BestRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;

namespace {
// The helper's output: "ready", then each number whose store has returned.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child start(const std::string& helper, const std::string& file, int32_t from)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const std::string fromText = std::to_string(from);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(helper.c_str(), helper.c_str(), file.c_str(), fromText.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Reads up to the end of the child's output (it is dead by then) or up to `stopAfter` lines.
std::vector<std::string> lines(int fd, size_t stopAfter = SIZE_MAX)
{
    std::vector<std::string> out;
    std::string line;
    char c;
    while (out.size() < stopAfter) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return out;
}
} // namespace

// At least 200 real processes, each killed with SIGKILL at a random moment while it stores
// pair after pair; after each kill the file is exactly 8 bytes holding either the last pair
// whose store returned or the one after it, and it reads back as records.
TEST(CrashTest, KilledStoresLeaveAWholePair)
{
    const std::string helper = VANTOREL_STORE_LOOP;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("Best.dat").toStdString();
    writeBestRecords(file, 0, ~0);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    int32_t confirmed = 0;
    int killsDuringStores = 0;
    constexpr int kKills = 200;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Child child = start(helper, file, confirmed);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(lines(child.out, 1), std::vector<std::string>{"ready"});
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper stopped by itself";
        const std::vector<std::string> stored = lines(child.out);
        ::close(child.out);
        if (!stored.empty()) confirmed = std::stoi(stored.back());
        killsDuringStores += stored.empty() ? 0 : 1;

        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_EQ(bytes.size(), 8);
        int32_t type = 0, hit = 0;
        readBestRecords(file, type, hit);
        ASSERT_EQ(hit, ~type) << "a torn pair";
        ASSERT_TRUE(type == confirmed || type == confirmed + 1) << type << " after " << confirmed;
        confirmed = type;
    }
    EXPECT_GT(killsDuringStores, kKills / 2) << "most kills should land after some stores";
    // A kill between the new file's creation and its rename may leave it behind; the next
    // store makes it afresh. Nothing else lies beside the records.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_TRUE(name == "Best.dat" || name == "Best.dat.new") << name.toStdString();
}
