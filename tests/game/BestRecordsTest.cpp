// "Best.dat": reading and storing the two records, and what a failure at each step leaves behind.
#include "game/BestRecords.h"
#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "support/MainFormFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

using namespace vantorel;

namespace {
class BestFile : public testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("Best.dat").toStdString(); }
    void put(const QByteArray& bytes)
    {
        QFile f(dir.filePath("Best.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(dir.filePath("Best.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    QStringList leftovers() const { return QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
};

QByteArray records(int32_t type, int32_t hit) { return testing_support::bestRecordBytes(type, hit); }

std::optional<int> errorCode(const std::function<void()>& step)
{
    try {
        step();
    } catch (const EInOutError& error) {
        return error.code();
    }
    return std::nullopt;
}
} // namespace

// Both counts are signed little-endian; bytes after the eighth are ignored and lost at the next store.
TEST_F(BestFile, RoundTripNegativeAndLongFiles)
{
    put(records(-3, 40) + QByteArray("tail"));
    int32_t type = 0, hit = 0;
    readBestRecords(path(), type, hit);
    EXPECT_EQ(type, -3);
    EXPECT_EQ(hit, 40);
    writeBestRecords(path(), type, 2147483647);
    EXPECT_EQ(contents(), records(-3, 2147483647));
    EXPECT_EQ(leftovers(), QStringList{"Best.dat"});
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

// A failure at any step of a store leaves the old eight bytes exactly, and no stray file.
TEST_F(BestFile, FailedStoreKeepsTheOldRecords)
{
    struct Row { const char* name; FileStep step; int nth; int error; int code; };
    const Row rows[] = {
        {"writability check", FileStep::Open, 1, EACCES, 5},
        {"create", FileStep::Create, 1, EACCES, 5},
        {"first write refused", FileStep::Write, 1, EIO, 1117},
        {"second write, disk full", FileStep::Write, 2, ENOSPC, 112},
        {"short write", FileStep::ShortWrite, 1, 0, 101},
        {"second write short", FileStep::ShortWrite, 2, 0, 101},
        {"flush", FileStep::Fsync, 1, EIO, 1117},
        {"close of the new file", FileStep::Close, 2, EIO, 1117},
        {"rename", FileStep::Rename, 1, EXDEV, EXDEV},
    };
    for (const Row& row : rows) {
        put(records(35, 25));
        FaultInjectingFileSystem faults;
        ScopedFileSystem scope(faults);
        faults.arm(row.step, row.error, row.nth);
        EXPECT_EQ(errorCode([&] { writeBestRecords(path(), 99, 98); }), row.code) << row.name;
        EXPECT_TRUE(faults.fired()) << row.name;
        EXPECT_EQ(contents(), records(35, 25)) << row.name;
        EXPECT_EQ(leftovers(), QStringList{"Best.dat"}) << row.name;
    }
}

// A read fault at each step reports that step's error and changes nothing on disk.
TEST_F(BestFile, ReadFaultsAtEachStep)
{
    struct Row { const char* name; FileStep step; int nth; int code; };
    const Row rows[] = {
        {"open", FileStep::Open, 1, 4 /* EMFILE */},
        {"first read", FileStep::Read, 1, 1117},
        {"second read", FileStep::Read, 2, 1117},
        {"close", FileStep::Close, 1, 1117},
    };
    for (const Row& row : rows) {
        put(records(1, 2));
        FaultInjectingFileSystem faults;
        ScopedFileSystem scope(faults);
        faults.arm(row.step, row.step == FileStep::Open ? EMFILE : EIO, row.nth);
        int32_t type = 0, hit = 0;
        EXPECT_EQ(errorCode([&] { readBestRecords(path(), type, hit); }), row.code) << row.name;
        EXPECT_EQ(contents(), records(1, 2)) << row.name;
    }
}

TEST_F(BestFile, StoreCreatesAMissingFile)
{
    writeBestRecords(path(), 35, 25);
    EXPECT_EQ(contents(), records(35, 25));
}
