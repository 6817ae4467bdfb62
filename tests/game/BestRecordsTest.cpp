// SPDX-License-Identifier: GPL-3.0-or-later
// "Best.dat": reading and storing the two records, and what a failure at each step leaves behind.
#include "game/BestRecords.h"
#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "replay/FaultInjectingFileSystem.h"
#include "support/MainWindowFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vantorel;

namespace {
class BestFile : public testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("Best.dat").toStdString(); }
    void put(const QByteArray& bytes) { putAt(dir.filePath("Best.dat"), bytes); }
    static void putAt(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray contents() const { return contentsOf(dir.filePath("Best.dat")); }
    static QByteArray contentsOf(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
};

QByteArray records(int32_t type, int32_t hit) { return testing_support::bestRecordBytes(type, hit); }

std::optional<int> errorCode(const std::function<void()>& step)
{
    try {
        step();
    } catch (const InOutError& error) {
        return error.code();
    }
    return std::nullopt;
}

struct stat statOf(const std::string& name, bool followLink = true)
{
    struct stat st {};
    EXPECT_EQ(followLink ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st), 0) << name;
    return st;
}
}  // namespace

// Both counts are signed little-endian; bytes after the eighth are ignored and lost at the next store.
TEST_F(BestFile, RoundTripNegativeAndLongFiles)
{
    put(records(-3, 40) + QByteArray("tail"));
    int32_t type = 0, hit = 0;
    readBestRecords(path(), type, hit);
    EXPECT_EQ(type, -3);
    EXPECT_EQ(hit, 40);
    hit = 2147483647;
    writeBestRecords(path(), GameKind::Hitting, type, hit);
    EXPECT_EQ(contents(), records(-3, 2147483647));
    EXPECT_EQ(entries(), QStringList{"Best.dat"});
}

// A missing file reports its own code (2), not the clean-up close's; short files report 100
// after storing the records read in full.
TEST_F(BestFile, ReadFailures)
{
    int32_t type = 7, hit = 7;
    EXPECT_EQ(errorCode([&] { readBestRecords(path(), type, hit); }), 2);

    put(QByteArray("\x05\x00\x00\x00\x01", 5));
    EXPECT_EQ(errorCode([&] { readBestRecords(path(), type, hit); }), 100);
    EXPECT_EQ(type, 5) << "the first record was read in full";

    QDir(dir.path()).remove("Best.dat");
    QDir(dir.path()).mkdir("Best.dat");
    EXPECT_EQ(errorCode([&] { readBestRecords(path(), type, hit); }), 5) << "a folder is refused";
}

// A store changes only its own game's record: the other one is taken from the file as it is
// now (another copy of the game may have stored it since this one read the file), and the
// field takes that value. Where the file is missing or too short to hold it, the field's own
// value is stored.
TEST_F(BestFile, StoreKeepsTheOtherGamesStoredRecord)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> before;  // none: no file
        GameKind game;
        QByteArray after;
        int32_t typeAfter, hitAfter;  // the fields afterwards
    };
    // The fields hold 7 and 9 before each store; the stored game's field is set to 50 first.
    const Row rows[] = {
        {"typing, other record newer on disk", records(40, 30), GameKind::Typing, records(50, 30), 50, 30},
        {"hitting, other record newer on disk", records(40, 30), GameKind::Hitting, records(40, 50), 40, 50},
        {"long file", records(40, 30) + "tail", GameKind::Typing, records(50, 30), 50, 30},
        {"4 bytes: typing record only, hitting stored", QByteArray("\x2a\0\0\0", 4), GameKind::Hitting, records(42, 50),
         42, 50},
        {"4 bytes: no hitting record to keep", QByteArray("\x2a\0\0\0", 4), GameKind::Typing, records(50, 9), 50, 9},
        {"7 bytes", records(42, 30).left(7), GameKind::Typing, records(50, 9), 50, 9},
        {"empty", QByteArray(), GameKind::Hitting, records(7, 50), 7, 50},
        {"missing", std::nullopt, GameKind::Typing, records(50, 9), 50, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(dir.filePath("Best.dat"));
        if (row.before) put(*row.before);
        int32_t type = 7, hit = 9;
        (row.game == GameKind::Typing ? type : hit) = 50;
        writeBestRecords(path(), row.game, type, hit);
        EXPECT_EQ(contents(), row.after);
        EXPECT_EQ(type, row.typeAfter);
        EXPECT_EQ(hit, row.hitAfter);
        EXPECT_EQ(entries(), QStringList{"Best.dat"});
    }
}

// The store at a game's end takes the count only if it beats the record the file holds at that
// moment (another copy may have stored one since this copy armed); otherwise nothing is written
// and both fields take the file's records. A file too short to hold the record, or none, holds
// no record to beat; a missing file is created whole.
TEST_F(BestFile, GameEndStoresOnlyABetterCount)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> before;  // none: no file
        GameKind game;
        int32_t count;
        bool stored;
        QByteArray after;
        int32_t typeAfter, hitAfter;  // the fields afterwards; they held 7 and 9
    };
    const Row rows[] = {
        {"typing, the file's record is higher", records(40, 30), GameKind::Typing, 2, false, records(40, 30), 40, 30},
        {"typing, equal to the file's record", records(40, 30), GameKind::Typing, 40, false, records(40, 30), 40, 30},
        {"typing, above the file's record", records(40, 30), GameKind::Typing, 41, true, records(41, 30), 41, 30},
        {"hitting, the file's record is higher", records(40, 30), GameKind::Hitting, 12, false, records(40, 30), 40,
         30},
        {"hitting, above it", records(40, 30), GameKind::Hitting, 31, true, records(40, 31), 40, 31},
        {"negative records", records(-5, -8), GameKind::Hitting, -7, true, records(-5, -7), -5, -7},
        {"4 bytes: no hitting record to beat", QByteArray("\x2a\0\0\0", 4), GameKind::Hitting, 3, true, records(42, 3),
         42, 3},
        {"4 bytes: typing record higher", QByteArray("\x2a\0\0\0", 4), GameKind::Typing, 3, false,
         QByteArray("\x2a\0\0\0", 4), 42, 9},
        {"empty", QByteArray(), GameKind::Typing, -100, true, records(-100, 9), -100, 9},
        {"missing", std::nullopt, GameKind::Hitting, 5, true, records(7, 5), 7, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(dir.filePath("Best.dat"));
        if (row.before) put(*row.before);
        int32_t type = 7, hit = 9;
        EXPECT_EQ(storeIfNewBest(path(), row.game, row.count, type, hit), row.stored);
        EXPECT_EQ(contents(), row.after);
        EXPECT_EQ(type, row.typeAfter);
        EXPECT_EQ(hit, row.hitAfter);
        EXPECT_EQ(entries(), QStringList{"Best.dat"});
    }
}

// A failure at any step of a store leaves the old bytes exactly, the other field as it was when
// the file could not be read, and no stray file.
TEST_F(BestFile, FailedStoreKeepsTheOldRecords)
{
    struct Row {
        const char* name;
        QByteArray before;
        FileStep step;
        int nth;
        int error;
        int code;
    };
    const QByteArray pair = records(35, 25);
    const Row rows[] = {
        {"open refused", pair, FileStep::Open, 1, EACCES, 5},
        {"lock", pair, FileStep::Lock, 1, ENOLCK, inOutCodeFromErrno(ENOLCK)},
        {"read", pair, FileStep::Read, 1, EIO, 1117},
        {"write refused", pair, FileStep::Write, 1, EIO, 1117},
        {"write, disk full", pair, FileStep::Write, 1, ENOSPC, 101},
        {"write, over quota", pair, FileStep::Write, 1, EDQUOT, 101},
        {"short write", pair, FileStep::ShortWrite, 1, 0, 101},
        {"short write into a short file", pair.left(5), FileStep::ShortWrite, 1, 0, 101},
        {"flush", pair, FileStep::Fsync, 1, EIO, 1117},
        {"flush, disk full", pair, FileStep::Fsync, 1, ENOSPC, 101},
        {"cutting a long file", pair + "tail", FileStep::Truncate, 1, EIO, 1117},
        {"write after cutting a long file", pair + "tail", FileStep::Write, 1, EIO, 1117},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(row.before);
        FaultInjectingFileSystem faults;
        ScopedFileSystem scope(faults);
        faults.arm(row.step, row.error, row.nth);
        int32_t type = 99, hit = 98;
        EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }), row.code);
        EXPECT_TRUE(faults.fired());
        // A long file may lose its tail: the eight bytes are what counts.
        EXPECT_EQ(contents(), row.step == FileStep::Truncate ? row.before : row.before.left(8));
        EXPECT_EQ(entries(), QStringList{"Best.dat"});
        if (row.step == FileStep::Open || row.step == FileStep::Lock || row.step == FileStep::Read) {
            EXPECT_EQ(hit, 98) << "nothing read, nothing taken";
        }
    }
}

// A missing file is made whole under a name of its own and linked into place: whatever step of
// that fails, no "Best.dat" is left (never an empty one) and no stray file. When another copy
// made the file first, the link finds the name taken and the store goes into that file. A
// failing close comes after the flush: the new pair is stored, and the close's error is
// reported all the same.
TEST_F(BestFile, CreateAndCloseFailures)
{
    int32_t type = 35, hit = 25;
    writeBestRecords(path(), GameKind::Typing, type, hit);
    EXPECT_EQ(contents(), records(35, 25));
    EXPECT_EQ(entries(), QStringList{"Best.dat"});

    struct Row {
        const char* name;
        FileStep step;
        int error;
        int code;
    };
    const Row rows[] = {
        {"create refused", FileStep::Create, EACCES, 5},
        {"create, disk full", FileStep::Create, ENOSPC, 101},
        {"write of the new file", FileStep::Write, EIO, 1117},
        {"short write of the new file", FileStep::ShortWrite, 0, 101},
        {"flush of the new file", FileStep::Fsync, ENOSPC, 101},
        {"close of the new file", FileStep::Close, EIO, 1117},
        {"link fails", FileStep::Link, EIO, 1117},
        {"the folder's creation lock", FileStep::Lock, ENOLCK, inOutCodeFromErrno(ENOLCK)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(dir.filePath("Best.dat"));
        FaultInjectingFileSystem faults;
        ScopedFileSystem scope(faults);
        faults.arm(row.step, row.error);
        EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }), row.code);
        EXPECT_TRUE(faults.fired());
        EXPECT_EQ(entries(), QStringList{});
    }

    // Another copy's file takes the name between this store's open and its link.
    class QuickerCopy final : public FileSystem {
    public:
        std::string best;
        int link(const std::string& from, const std::string& to) override
        {
            if (to == best) putAt(QString::fromStdString(best), records(40, 30));
            return FileSystem::link(from, to);
        }
    } quicker;
    quicker.best = path();
    QFile::remove(dir.filePath("Best.dat"));
    {
        ScopedFileSystem scope(quicker);
        type = 1, hit = 2;
        EXPECT_FALSE(storeIfNewBest(path(), GameKind::Typing, 39, type, hit));
        EXPECT_EQ(contents(), records(40, 30)) << "the other copy's file was replaced";
        EXPECT_EQ(type, 40);
        QFile::remove(dir.filePath("Best.dat"));
        EXPECT_TRUE(storeIfNewBest(path(), GameKind::Hitting, 31, type, hit));
        EXPECT_EQ(contents(), records(40, 31));
    }
    EXPECT_EQ(entries(), QStringList{"Best.dat"});

    // The close after the new pair is flushed loses nothing: the store stands, unreported.
    put(records(1, 2));
    FaultInjectingFileSystem faults;
    ScopedFileSystem scope(faults);
    faults.arm(FileStep::Close, EIO);
    type = 35;
    EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }), std::nullopt);
    EXPECT_TRUE(faults.fired());
    EXPECT_EQ(contents(), records(35, 2));
}

namespace {
// A folder whose file system has no hard links (FAT, many FUSE mounts): link() is refused with
// `linkError`; with `noReplaceError` set, a rename that must not replace is not known either.
// Any other step can be made to fail as in FaultInjectingFileSystem.
class NoLinks : public FaultInjectingFileSystem {
public:
    explicit NoLinks(int linkError = EPERM, int noReplaceError = 0)
        : linkError_(linkError), noReplaceError_(noReplaceError)
    {
    }
    int link(const std::string&, const std::string&) override { return -linkError_; }
    int renameNoReplace(const std::string& from, const std::string& to) override
    {
        return noReplaceError_ ? -noReplaceError_ : FaultInjectingFileSystem::renameNoReplace(from, to);
    }

private:
    int linkError_, noReplaceError_;
};
}  // namespace

// Where the file system cannot link (EPERM on FAT, EOPNOTSUPP on FUSE mounts), a missing file is
// made whole and renamed into place (where the file system cannot promise not to replace, only
// after making sure under the creation lock that the name is still free): a reset and the store
// at a game's end work, nothing else is left, and a step of it that fails leaves no file at all.
TEST_F(BestFile, CreatedWithoutLinks)
{
    struct Folder {
        const char* name;
        int linkError, noReplaceError;
    };
    for (const Folder& folder : {Folder{"FAT", EPERM, 0}, Folder{"FUSE", EOPNOTSUPP, 0},
                                 Folder{"FUSE without a rename that never replaces", EOPNOTSUPP, EINVAL}}) {
        SCOPED_TRACE(folder.name);
        NoLinks noLinks(folder.linkError, folder.noReplaceError);
        ScopedFileSystem scope(noLinks);
        QFile::remove(dir.filePath("Best.dat"));
        int32_t type = 35, hit = 25;
        EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }), std::nullopt);
        EXPECT_EQ(contents(), records(35, 25));
        QFile::remove(dir.filePath("Best.dat"));
        type = 40;
        EXPECT_TRUE(storeIfNewBest(path(), GameKind::Hitting, 30, type, hit));
        EXPECT_EQ(contents(), records(40, 30));
        EXPECT_EQ(entries(), QStringList{"Best.dat"});

        struct Row {
            const char* name;
            FileStep step;
            int error, code;
        };
        for (const Row& row : {Row{"rename refused", FileStep::Rename, EACCES, 5},
                               Row{"rename, disk full", FileStep::Rename, ENOSPC, 101},
                               Row{"flush of the new file", FileStep::Fsync, EIO, 1117}}) {
            SCOPED_TRACE(row.name);
            QFile::remove(dir.filePath("Best.dat"));
            noLinks.arm(row.step, row.error);
            EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }), row.code);
            EXPECT_TRUE(noLinks.fired());
            EXPECT_EQ(entries(), QStringList{});
        }
    }

    // Another copy's file takes the name just before this one's rename: it is kept, and this
    // store goes into it.
    class QuickerCopy final : public NoLinks {
    public:
        std::string best;
        int renameNoReplace(const std::string& from, const std::string& to) override
        {
            if (to == best) putAt(QString::fromStdString(best), records(40, 30));
            return NoLinks::renameNoReplace(from, to);
        }
    } quicker;
    quicker.best = path();
    QFile::remove(dir.filePath("Best.dat"));
    ScopedFileSystem scope(quicker);
    int32_t type = 1, hit = 31;
    EXPECT_TRUE(storeIfNewBest(path(), GameKind::Hitting, 31, type, hit));
    EXPECT_EQ(contents(), records(40, 31)) << "the other copy's file was replaced";
    EXPECT_EQ(entries(), QStringList{"Best.dat"});
}

// Two copies making the missing file at the same moment, one storing the typing record and one
// the hitting record, round after round: the copy that comes second never replaces the file the
// first made, it stores into it, so the file ends with both records. With links and without.
TEST_F(BestFile, CopiesCreatingAtOnceKeepBothRecords)
{
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "with links" : "without links");
        FileSystem real;
        NoLinks noLinks;
        ScopedFileSystem scope(links ? real : static_cast<FileSystem&>(noLinks));
        for (int32_t round = 1; round <= 300; ++round) {
            QFile::remove(dir.filePath("Best.dat"));
            std::atomic<int> ready = 0;
            std::optional<int> codes[2];
            auto copy = [&](GameKind game, std::optional<int>& code) {
                int32_t type = game == GameKind::Typing ? round : 0;
                int32_t hit = game == GameKind::Hitting ? round : 0;
                ++ready;
                while (ready < 2) {}
                code = errorCode([&] { writeBestRecords(path(), game, type, hit); });
            };
            std::thread typing(copy, GameKind::Typing, std::ref(codes[0]));
            std::thread hitting(copy, GameKind::Hitting, std::ref(codes[1]));
            typing.join();
            hitting.join();
            ASSERT_EQ(codes[0], std::nullopt) << "round " << round;
            ASSERT_EQ(codes[1], std::nullopt) << "round " << round;
            ASSERT_EQ(contents(), records(round, round)) << "round " << round;
        }
        EXPECT_EQ(entries(), QStringList{"Best.dat"});
    }
}

// Where a folder cannot be locked (NFS locks only what is open for writing), copies making the
// file take turns by a lock file of its own, "Best.dat.lock", which stays.
TEST_F(BestFile, CreationLockFileWhereAFolderCannotBeLocked)
{
    class NoFolderLocks final : public FileSystem {
    public:
        int open(const std::string& path, int flags, int mode) override
        {
            const int fd = FileSystem::open(path, flags, mode);
            if (flags & O_DIRECTORY) folder = fd;
            return fd;
        }
        int flock(int fd, int operation) override { return fd == folder ? -EBADF : FileSystem::flock(fd, operation); }
        int close(int fd) override
        {
            if (fd == folder) folder = -1;
            return FileSystem::close(fd);
        }
        int folder = -1;
    } nfs;
    ScopedFileSystem scope(nfs);
    int32_t type = 35, hit = 25;
    EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }), std::nullopt);
    EXPECT_EQ(contents(), records(35, 25));
    EXPECT_EQ(entries(), (QStringList{"Best.dat", "Best.dat.lock"}));
}

// Only what processes that no longer run left beside the file (a new file killed before it was
// removed, one linked to "Best.dat" already) is removed at the start; a running copy's new file,
// this process's own, and any other name stay. None of them is ever read as the records.
TEST_F(BestFile, LeftoversOfEndedProcessesAreRemoved)
{
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(running, 0);
    const QString endedName = QStringLiteral("Best.dat.new-%1-").arg(ended);
    const QString runningName = QStringLiteral("Best.dat.new-%1-0").arg(running);
    const QString ownName = QStringLiteral("Best.dat.new-%1-0").arg(::getpid());

    put(records(40, 30));
    putAt(dir.filePath(endedName + "0"), records(99, 99));
    ASSERT_EQ(::link(path().c_str(), dir.filePath(endedName + "1").toLocal8Bit().constData()), 0);
    putAt(dir.filePath(endedName + "2"), QByteArray());
    for (const QString& name : {runningName, ownName, endedName + "x", QStringLiteral("Best.dat.new-0-1"),
                                QStringLiteral("Best.dat.new-"), QStringLiteral("Best.dat.new-12a-1")})
        putAt(dir.filePath(name), records(98, 98));
    ASSERT_TRUE(QDir(dir.path()).mkdir(endedName + "3"));

    int32_t type = 0, hit = 0;
    readBestRecords(path(), type, hit);
    EXPECT_EQ(type, 40) << "a leftover was read as the records";
    removeBestRecordsLeftovers(path());
    QStringList expected{"Best.dat",      runningName,        ownName,         endedName + "x",
                         endedName + "3", "Best.dat.new-0-1", "Best.dat.new-", "Best.dat.new-12a-1"};
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(contents(), records(40, 30));
    EXPECT_EQ(statOf(path()).st_nlink, 1u);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

// A read fault at each step reports that step's error and changes nothing on disk.
TEST_F(BestFile, ReadFaultsAtEachStep)
{
    struct Row {
        const char* name;
        FileStep step;
        int nth;
        int error;
        int code;
    };
    const Row rows[] = {
        {"open", FileStep::Open, 1, EMFILE, 4},       {"lock", FileStep::Lock, 1, ENOLCK, inOutCodeFromErrno(ENOLCK)},
        {"first read", FileStep::Read, 1, EIO, 1117}, {"second read", FileStep::Read, 2, EIO, 1117},
        {"close", FileStep::Close, 1, EIO, 1117},
    };
    for (const Row& row : rows) {
        put(records(1, 2));
        FaultInjectingFileSystem faults;
        ScopedFileSystem scope(faults);
        faults.arm(row.step, row.error, row.nth);
        int32_t type = 0, hit = 0;
        EXPECT_EQ(errorCode([&] { readBestRecords(path(), type, hit); }), row.code) << row.name;
        EXPECT_EQ(contents(), records(1, 2)) << row.name;
    }
}

// The file is written in place: a symbolic or hard link to it stays a link to the same file, so
// the records never split, and the names a store used to write beside it ("Best.dat.new") mean
// nothing, whatever lies there. A link that points nowhere is not followed to create a file.
TEST_F(BestFile, LinksAndNeighboursOfTheFile)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("records");
    const std::string best = path();
    int32_t type = 0, hit = 0;

    putAt(outside, records(40, 30));
    ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(), best.c_str()), 0);
    const ino_t inode = statOf(outside.toStdString()).st_ino;
    type = 50;
    writeBestRecords(best, GameKind::Typing, type, hit);
    EXPECT_TRUE(S_ISLNK(statOf(best, false).st_mode)) << "the symbolic link is kept";
    EXPECT_EQ(statOf(outside.toStdString()).st_ino, inode);
    EXPECT_EQ(contentsOf(outside), records(50, 30));

    ASSERT_EQ(::unlink(best.c_str()), 0);
    ASSERT_EQ(::link(outside.toLocal8Bit().constData(), best.c_str()), 0);
    hit = 60;
    writeBestRecords(best, GameKind::Hitting, type, hit);
    EXPECT_EQ(statOf(best).st_ino, inode) << "the hard link is kept";
    EXPECT_EQ(statOf(best).st_nlink, 2u);
    EXPECT_EQ(contentsOf(outside), records(50, 60));

    // A symbolic link "Best.dat.new" pointing out of the folder, then a folder of that name.
    ASSERT_EQ(::unlink(best.c_str()), 0);
    put(records(1, 2));
    const QString victim = elsewhere.filePath("victim");
    putAt(victim, "keep");
    ASSERT_EQ(::symlink(victim.toLocal8Bit().constData(), (best + ".new").c_str()), 0);
    type = 35;
    writeBestRecords(best, GameKind::Typing, type, hit);
    EXPECT_EQ(contentsOf(victim), "keep");
    EXPECT_TRUE(S_ISREG(statOf(best, false).st_mode));
    EXPECT_EQ(contents(), records(35, 2));
    ASSERT_EQ(::unlink((best + ".new").c_str()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("Best.dat.new"));
    hit = 25;
    writeBestRecords(best, GameKind::Hitting, type, hit);
    EXPECT_EQ(contents(), records(35, 25));
    ASSERT_TRUE(QDir(dir.path()).rmdir("Best.dat.new"));

    ASSERT_EQ(::unlink(best.c_str()), 0);
    const QString nowhere = elsewhere.filePath("nothing-here");
    ASSERT_EQ(::symlink(nowhere.toLocal8Bit().constData(), best.c_str()), 0);
    EXPECT_EQ(errorCode([&] { writeBestRecords(best, GameKind::Typing, type, hit); }), 2);
    EXPECT_FALSE(QFile::exists(nowhere)) << "a file was made outside the folder";
}

// A file shared by several players (0666 in a folder anyone may write) keeps its mode and its
// owner across a store, so the others can still open it for reading and writing. The owner can
// only be handed to someone else, and so checked, when the test runs as root.
TEST_F(BestFile, SharedFileKeepsModeAndOwner)
{
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0777), 0);
    put(records(40, 30));
    ASSERT_EQ(::chmod(path().c_str(), 0666), 0);
    const bool root = ::geteuid() == 0;
    constexpr uid_t kOtherPlayer = 65534;
    if (root) {
        ASSERT_EQ(::chown(path().c_str(), kOtherPlayer, kOtherPlayer), 0);
    }
    const struct stat before = statOf(path());

    const mode_t previousMask = ::umask(022);
    int32_t type = 50, hit = 0;
    writeBestRecords(path(), GameKind::Typing, type, hit);
    ::umask(previousMask);

    const struct stat after = statOf(path());
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
        EXPECT_EQ(after.st_uid, kOtherPlayer);
    }
    EXPECT_EQ(contents(), records(50, 30));
}

// Copies of the game take turns at the file: a store waits while another copy holds the lock
// and then goes on; reading waits for a store in progress the same way.
TEST_F(BestFile, StoreWaitsForAnotherCopysLock)
{
    put(records(40, 30));
    const int other = ::open(path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    int32_t type = 50, hit = 0;
    std::optional<int> code;
    std::thread store([&] { code = errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(contents(), records(40, 30)) << "stored while another copy held the lock";
    // The other copy stores its hitting record meanwhile; the waiting store must keep it.
    ASSERT_EQ(::pwrite(other, records(40, 31).constData(), 8, 0), 8);
    ASSERT_EQ(::flock(other, LOCK_UN), 0);
    store.join();
    EXPECT_EQ(code, std::nullopt);
    EXPECT_EQ(contents(), records(50, 31));
    ::close(other);
}

// A copy that never lets go of the file does not hang the game: after a few seconds the store
// gives up and reports it, leaving the file as it was.
TEST_F(BestFile, LockHeldForGoodIsReported)
{
    put(records(40, 30));
    const int other = ::open(path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    int32_t type = 50, hit = 0;
    EXPECT_EQ(errorCode([&] { writeBestRecords(path(), GameKind::Typing, type, hit); }),
              inOutCodeFromErrno(EWOULDBLOCK));
    EXPECT_EQ(contents(), records(40, 30));
    ::close(other);
}
