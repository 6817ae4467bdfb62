// File faults at every step of loading and storing "Best.dat", through the game's own handlers.
#include "game/Ball.h"
#include "game/Banner.h"
#include "game/LetterTile.h"
#include "pictures/PictureList.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "platform/IntervalTimer.h"
#include "replay/FaultInjectingFileSystem.h"
#include "support/MainWindowFixture.h"
#include "surface/FrameTimer.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

using namespace vantorel;

namespace {
QByteArray records(int32_t type, int32_t hit) { return testing_support::bestRecordBytes(type, hit); }

// The text the error report shows for an I/O code.
QString shown(int code) { return QStringLiteral("Vantorel|") + errorReportText(inOutMessage(code)); }

class BestRecordFaults : public testing_support::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ui.answer = true;  // every reset is confirmed
    }

    void put(const QByteArray& bytes) { putBestFile(bytes); }
    QByteArray onDisk() const { return bestFileOnDisk(); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    // The pictures of the banners on the playfield.
    QStringList banners() const
    {
        QStringList names;
        for (const auto& sprite : window->rules().playfield().children())
            if (const auto* title = dynamic_cast<const Banner*>(sprite.get()); title && title->picture)
                names << title->picture->name;
        return names;
    }

    // Arms the typing game, starts it and plays it up to its last tick, with `count` typed.
    void playTypingGameTo(int32_t count)
    {
        window->menu().armTypingGame->trigger();
        window->rules().judgeKey(32);
        window->rules().state().score = count;
        for (int i = 0; i < 60; ++i) window->countdown(GameKind::Typing)->trigger();
    }
};

struct Fault {
    const char* name;
    FileStep step;
    int nth;    // which call of that step fails
    int error;  // errno (unused for a short write)
    int code;   // the I/O code the report shows
};

// Runs `action` with the file seam failing as `fault` says; true when the fault was reached.
template <typename Action> bool underFault(const Fault& fault, Action&& action)
{
    FaultInjectingFileSystem seam;
    ScopedFileSystem scope(seam);
    seam.arm(fault.step, fault.error, fault.nth);
    action();
    return seam.fired();
}
}  // namespace

// Arming reads "Best.dat": a failure at any step is reported with the code of that step, the
// arming stops there (nothing is armed, the caption stays) and the file is left as it was.
// Afterwards the program goes on: with the fault gone, the title screen and arming work.
TEST_F(BestRecordFaults, ArmingReadFailsAtEachStep)
{
    const Fault faults[] = {
        {"open refused", FileStep::Open, 1, EACCES, 5},
        {"too many open files", FileStep::Open, 1, EMFILE, 4},
        {"lock", FileStep::Lock, 1, ENOLCK, inOutCodeFromErrno(ENOLCK)},
        {"first read", FileStep::Read, 1, EIO, inOutCodeFromErrno(EIO)},
        {"second read", FileStep::Read, 2, EIO, inOutCodeFromErrno(EIO)},
        {"close", FileStep::Close, 1, EIO, inOutCodeFromErrno(EIO)},
    };
    for (QAction* item : {window->menu().armTypingGame, window->menu().armHittingGame}) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(item->objectName().toStdString() + ": " + f.name);
            put(records(40, 30));
            window->menu().titleScreen->trigger();
            ui.errors.clear();
            EXPECT_TRUE(underFault(f, [&] { item->trigger(); }));
            EXPECT_EQ(ui.errors, QStringList{shown(f.code)});
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorel"));
            EXPECT_EQ(window->rules().state().typingArmed + window->rules().state().hittingArmed, 0);
            EXPECT_FALSE(window->menu().resetTypingRecord->isEnabled());
            EXPECT_EQ(onDisk(), records(40, 30));

            window->menu().titleScreen->trigger();
            item->trigger();
            EXPECT_EQ(ui.errors.size(), 1) << "arming works once the fault is gone";
            EXPECT_EQ(window->rules().state().typingArmed + window->rules().state().hittingArmed, 1);
        }
    }
}

// Files that cannot give two records: each reports its own code, never the clean-up close's.
TEST_F(BestRecordFaults, ArmingWithUnreadableFiles)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        int code;
    };
    const Case cases[] = {
        {"missing", [&] { QFile::remove(dir.filePath("Best.dat")); }, 2},
        {"empty", [&] { put(QByteArray()); }, 100},
        {"five bytes", [&] { put(QByteArray("\x05\0\0\0\x01", 5)); }, 100},
        {"a folder",
         [&] {
             QFile::remove(dir.filePath("Best.dat"));
             QDir(dir.path()).mkdir("Best.dat");
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QStringList before = files();
        ui.errors.clear();
        window->menu().titleScreen->trigger();
        window->menu().armTypingGame->trigger();
        EXPECT_EQ(ui.errors, QStringList{shown(c.code)});
        EXPECT_EQ(window->rules().state().typingArmed, 0);
        EXPECT_EQ(files(), before);
        QDir(dir.path()).rmdir("Best.dat");
    }
}

// A store at any step can fail: at the end of a game, in a reset of either record. Each
// failure is reported with the code its step gives (a full disk or quota: 101), the old eight
// bytes stay exactly as they were and no other file is left; the game still ends. With the
// fault gone the next store writes the new eight bytes.
TEST_F(BestRecordFaults, StoreFailsAtEachStep)
{
    // The calls of one store: the open of the file itself, its lock, the read of the stored pair
    // (8 bytes, then the end), one write of the new pair, the flush and the close.
    const Fault storeFaults[] = {
        {"open refused", FileStep::Open, 1, EACCES, 5},
        {"open on a read-only disk", FileStep::Open, 1, EROFS, 5},
        {"too many open files", FileStep::Open, 1, EMFILE, 4},
        {"lock", FileStep::Lock, 1, ENOLCK, inOutCodeFromErrno(ENOLCK)},
        {"read of the stored pair", FileStep::Read, 1, EIO, inOutCodeFromErrno(EIO)},
        {"write refused", FileStep::Write, 1, EIO, inOutCodeFromErrno(EIO)},
        {"write, disk full", FileStep::Write, 1, ENOSPC, 101},
        {"write, over quota", FileStep::Write, 1, EDQUOT, 101},
        {"write short", FileStep::ShortWrite, 1, 0, 101},
        {"flush", FileStep::Fsync, 1, EIO, inOutCodeFromErrno(EIO)},
        {"flush, disk full", FileStep::Fsync, 1, ENOSPC, 101},
    };

    for (const Fault& fault : storeFaults) {
        SCOPED_TRACE(fault.name);
        // `prepare` runs without the fault, `store` with it.
        struct Store {
            const char* name;
            std::function<void()> prepare, store;
            QByteArray stored;
        };
        const Store stores[] = {
            {"game end", [&] { playTypingGameTo(50); }, [&] { window->countdown(GameKind::Typing)->trigger(); },
             records(50, 30)},
            {"reset I1", [&] { window->menu().titleScreen->trigger(); },
             [&] { window->menu().resetTypingRecord->trigger(); }, records(35, 30)},
            {"reset I2", [&] { window->menu().titleScreen->trigger(); },
             [&] { window->menu().resetHittingRecord->trigger(); }, records(40, 25)},
        };
        for (const Store& s : stores) {
            SCOPED_TRACE(s.name);
            put(records(40, 30));
            s.prepare();
            ui.errors.clear();
            EXPECT_TRUE(underFault(fault, [&] { s.store(); }));
            EXPECT_EQ(ui.errors, QStringList{shown(fault.code)});
            EXPECT_EQ(onDisk(), records(40, 30));
            EXPECT_EQ(files(), QStringList{"Best.dat"});
            // The game ended all the same: countdown stopped, the "New" banner up, counters reset,
            // the best field keeping the count that could not be stored.
            if (std::string(s.name) == "game end") {
                EXPECT_EQ(banners(), QStringList{"New"});
                EXPECT_EQ(window->rules().state().typingBest, 50);
            }
            EXPECT_FALSE(window->countdown(GameKind::Typing)->isEnabled());
            EXPECT_EQ(window->rules().state().typingArmed, 0);
            EXPECT_EQ(window->rules().state().typingSecondsLeft, 60);
            EXPECT_EQ(window->rules().state().score, 0);

            ui.errors.clear();
            s.prepare();
            s.store();
            EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(" | ").toStdString();
            EXPECT_EQ(onDisk(), s.stored);
            EXPECT_EQ(files(), QStringList{"Best.dat"});
        }
    }
}

// With no "Best.dat" a store creates it; a create that fails is reported with its own code and
// leaves no file, at the end of a game and in a reset alike.
TEST_F(BestRecordFaults, CreateFails)
{
    const Fault faults[] = {
        {"create refused", FileStep::Create, 1, EACCES, 5},
        {"create, disk full", FileStep::Create, 1, ENOSPC, 101},
        {"create, over quota", FileStep::Create, 1, EDQUOT, 101},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        put(records(40, 30));
        playTypingGameTo(50);
        QFile::remove(dir.filePath("Best.dat"));
        ui.errors.clear();
        EXPECT_TRUE(underFault(f, [&] { window->countdown(GameKind::Typing)->trigger(); }));
        EXPECT_EQ(banners(), QStringList{"New"});
        EXPECT_FALSE(window->countdown(GameKind::Typing)->isEnabled());

        window->menu().titleScreen->trigger();
        EXPECT_TRUE(underFault(f, [&] { window->menu().resetHittingRecord->trigger(); }));
        EXPECT_EQ(ui.errors, QStringList(2, shown(f.code)));
        EXPECT_EQ(files(), QStringList{});
    }
}

// A reset must leave the other game's stored record as it is. When the file is there but
// cannot be read just then, the reset reports the read's error and leaves the file alone
// rather than store a guessed value for that record.
TEST_F(BestRecordFaults, ResetKeepsTheOtherRecordWhenItsReadFails)
{
    const Fault faults[] = {
        {"open, too many files", FileStep::Open, 1, EMFILE, 4},
        {"first read", FileStep::Read, 1, EIO, inOutCodeFromErrno(EIO)},
        {"second read", FileStep::Read, 2, EIO, inOutCodeFromErrno(EIO)},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        put(records(40, 30));
        window->menu().titleScreen->trigger();
        ui.errors.clear();
        underFault(f, [&] { window->menu().resetTypingRecord->trigger(); });
        EXPECT_EQ(ui.errors, QStringList{shown(f.code)});
        EXPECT_EQ(onDisk(), records(40, 30)) << "the hitting record was replaced";
        EXPECT_EQ(files(), QStringList{"Best.dat"});
    }
}
