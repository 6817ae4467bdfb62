// SPDX-License-Identifier: GPL-3.0-or-later
// Stores killed at random moments and stores of two copies at once: "Best.dat" always holds one
// whole pair, and no copy undoes another's record.
#include "game/BestRecords.h"
#include "support/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vantorel;

namespace {
// The helper's output: "ready", then each number whose store has returned.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child start(const std::string& helper, const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(helper.c_str(), argv.data());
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

// Starts the helper, waits for its "ready", kills it with SIGKILL `delayMicros` later and hands
// back the numbers whose stores had returned.
void killAtAMoment(const std::string& helper, const std::vector<std::string>& args, int delayMicros,
                   std::vector<std::string>& stored)
{
    const Child child = start(helper, args);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(lines(child.out, 1), std::vector<std::string>{"ready"});
    ::usleep(static_cast<useconds_t>(delayMicros));
    ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper stopped by itself";
    stored = lines(child.out);
    ::close(child.out);
}
}  // namespace

// At least 200 real processes, each killed with SIGKILL at a random moment while it stores
// typing record after typing record; after each kill the file is exactly 8 bytes holding the
// last record whose store returned or the one after it, beside the hitting record untouched.
TEST(CrashTest, KilledStoresLeaveAWholePair)
{
    const std::string helper = VANTOREL_STORE_LOOP;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("Best.dat").toStdString();
    constexpr int32_t kHitRecord = ~0;
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testing_support::bestRecordBytes(0, kHitRecord));
    }

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    int32_t confirmed = 0;
    int killsDuringStores = 0;
    constexpr int kKills = 200;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::vector<std::string> stored;
        ASSERT_NO_FATAL_FAILURE(
            killAtAMoment(helper, {file, "typing", std::to_string(confirmed)}, delayMicros(random), stored));
        if (!stored.empty()) confirmed = std::stoi(stored.back());
        killsDuringStores += stored.empty() ? 0 : 1;

        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_EQ(bytes.size(), 8);
        int32_t type = 0, hit = 0;
        readBestRecords(file, type, hit);
        ASSERT_EQ(hit, kHitRecord) << "the other record was touched";
        ASSERT_TRUE(type == confirmed || type == confirmed + 1) << type << " after " << confirmed;
        confirmed = type;
    }
    EXPECT_GT(killsDuringStores, kKills / 2) << "most kills should land after some stores";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Best.dat"});
}

// A store that creates the missing file, killed at random moments 200 times, with hard links and
// on a file system without them (the whole new file renamed into place): "Best.dat" is then
// missing or holds a whole pair, never an empty or short file; what a kill can leave beside it
// is the new file's own name, never in the way of the next store, and the next start of the
// game removes it.
TEST(CrashTest, KilledCreationsLeaveNoEmptyFile)
{
    const std::string helper = VANTOREL_STORE_LOOP;
    for (const char* mode : {"fresh", "fresh-without-links"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string file = dir.filePath("Best.dat").toStdString();
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> delayMicros(0, 20000);
        int32_t confirmed = 0;
        int found = 0;
        constexpr int kKills = 200;
        for (int kill = 0; kill < kKills; ++kill) {
            SCOPED_TRACE("kill " + std::to_string(kill));
            std::vector<std::string> stored;
            ASSERT_NO_FATAL_FAILURE(
                killAtAMoment(helper, {file, "typing", std::to_string(confirmed), mode}, delayMicros(random), stored));
            if (!stored.empty()) confirmed = std::stoi(stored.back());

            QFile f(QString::fromStdString(file));
            if (!f.exists()) continue;
            ++found;
            ASSERT_EQ(f.size(), 8) << "an empty or short file after a kill";
            int32_t type = 0, hit = 7;
            readBestRecords(file, type, hit);
            ASSERT_EQ(hit, 0);
            ASSERT_TRUE(type == confirmed || type == confirmed + 1) << type << " after " << confirmed;
            confirmed = type;
        }
        // Removing and creating the file is most of each round: most kills land during a creation.
        EXPECT_GT(kKills - found, kKills / 2) << "most kills should land during a creation";
        EXPECT_GT(confirmed, 0) << "no creation ever returned";
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_TRUE(name == "Best.dat" || name.startsWith("Best.dat.new-")) << name.toStdString();
        removeBestRecordsLeftovers(file);
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty() || left == QStringList{"Best.dat"}) << left.join(" ").toStdString();
    }
}

// Two copies of the game playing typing games into one folder, a few hundred each: every game's
// end compares its count with the record in the file at that moment, so no copy ever lowers the
// record the other stored, and the file ends with the best count either copy reached.
TEST(ConcurrentGames, TwoCopiesKeepTheBetterRecord)
{
    const std::string helper = VANTOREL_GAME_LOOP;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath("Best.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testing_support::bestRecordBytes(1, 25));
    }
    constexpr int kGames = 300;
    const std::string games = std::to_string(kGames);
    const unsigned seed = std::random_device{}();
    const Child copies[] = {start(helper, {dir.path().toStdString(), games, std::to_string(seed)}),
                            start(helper, {dir.path().toStdString(), games, std::to_string(seed + 1)})};
    int32_t best = 1;
    for (const Child& copy : copies) ASSERT_GT(copy.pid, 0);
    for (const Child& copy : copies) {
        const std::vector<std::string> counts = lines(copy.out);
        ::close(copy.out);
        int status = 0;
        ASSERT_EQ(::waitpid(copy.pid, &status, 0), copy.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy lost a record or failed a game";
        EXPECT_EQ(counts.size(), size_t(kGames));
        for (const std::string& count : counts) best = std::max(best, std::stoi(count));
    }
    int32_t type = 0, hit = 0;
    readBestRecords(dir.filePath("Best.dat").toStdString(), type, hit);
    EXPECT_EQ(type, best) << "seed " << seed;
    EXPECT_EQ(hit, 25);
}

// Two copies of the game storing at the same moment, one the typing record and one the hitting
// record, round after round: no store fails, after every store the copy finds its record in the
// file and the other record never gone back, and the file ends with both last records.
TEST(ConcurrentStores, TwoCopiesKeepBothRecords)
{
    const std::string helper = VANTOREL_STORE_LOOP;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("Best.dat").toStdString();
    constexpr int kRounds = 1000;
    const Child copies[] = {start(helper, {file, "typing", "0", std::to_string(kRounds)}),
                            start(helper, {file, "hitting", "0", std::to_string(kRounds)})};
    for (const Child& copy : copies) ASSERT_GT(copy.pid, 0);
    for (const Child& copy : copies) {
        const std::vector<std::string> out = lines(copy.out);
        ::close(copy.out);
        int status = 0;
        ASSERT_EQ(::waitpid(copy.pid, &status, 0), copy.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy lost its record or failed a store";
        EXPECT_EQ(out.size(), size_t(kRounds + 1));
    }
    int32_t type = 0, hit = 0;
    readBestRecords(file, type, hit);
    EXPECT_EQ(type, kRounds);
    EXPECT_EQ(hit, kRounds);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Best.dat"});
}
