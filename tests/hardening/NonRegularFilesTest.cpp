// SPDX-License-Identifier: GPL-3.0-or-later
// Special and endless files in place of "Best.dat", "Readme.txt" and "vantorel.ini", met by the
// real program (the scripted driver, started as the game starts) in a process of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// What the folders hold: the driver linked as "vantorel" in bin/ and the working folder work/
// with a good Readme and records file, and the driver's INI file under its name there,
// work/vantorel.ini (here a good one).
class Folders {
public:
    Folders()
    {
        QDir top(dir_.path());
        top.mkdir("bin");
        top.mkdir("work");
        QFile::link(QStringLiteral(VANTOREL_REPLAY), program());
        put("work/Readme.txt", "a\r\n");
        put("work/Best.dat", QByteArray("\x28\0\0\0\x1e\0\0\0", 8));
        put("work/vantorel.ini", "[Bounds]\r\n");
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString program() const { return path("bin/vantorel"); }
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

private:
    QTemporaryDir dir_;
};

// How a file of the table is made in place of the real one, and how it is recognised afterwards.
struct Kind {
    const char* name;
    std::function<void(const Folders&, const QString&)> make;
    std::function<bool(const QString&)> unchanged;
};

void replaceBy(const Folders& f, const QString& name, const std::function<bool(const std::string&)>& make)
{
    QFile::remove(f.path(name));
    ASSERT_TRUE(make(f.path(name).toStdString())) << name.toStdString();
}

bool isType(const QString& path, mode_t type)
{
    struct stat st;
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

const Kind fifo{"a FIFO",
                [](const Folders& f, const QString& n) {
                    replaceBy(f, n, [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; });
                },
                [](const QString& p) { return isType(p, S_IFIFO); }};
const Kind endless{"a link to /dev/zero",
                   [](const Folders& f, const QString& n) {
                       replaceBy(f, n, [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; });
                   },
                   [](const QString& p) { return QFileInfo(p).symLinkTarget() == "/dev/zero"; }};
const Kind folder{"a folder",
                  [](const Folders& f, const QString& n) {
                      replaceBy(f, n, [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; });
                  },
                  [](const QString& p) { return isType(p, S_IFDIR); }};

// A regular file of `size` bytes (no data blocks: all zero bytes, so one single line).
Kind hugeFile(const char* name, qint64 size)
{
    return {name,
            [size](const Folders& f, const QString& n) {
                QFile file(f.path(n));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_TRUE(file.resize(size));
            },
            [size](const QString& p) { return isType(p, S_IFREG) && QFileInfo(p).size() == size; }};
}

// Arms (reads "Best.dat"), resets a record after a confirmation (reads and stores it), opens the
// Readme viewer (reads "Readme.txt"), and closes (stores the placement in the INI file).
const char* const script = "menu U1\nmenu T1\nanswer yes\nmenu I1\nmenu ReadmeR1\n";

// What the script prints when `failing` ("Best.dat", "Readme.txt" or "vantorel.ini") cannot be
// used and reports `error`.
QStringList expectedOutput(const QString& failing, const QString& error)
{
    const bool records = failing == "Best.dat", readme = failing == "Readme.txt";
    QStringList out{"sound Title"};
    if (readme) out << "error " + error;  // the hidden viewer made at start-up
    out << "sound Push";
    if (records) out << "error " + error;
    out << "sound Title"
        << "sound Push" << u("confirm 本当に初期化しますか？");
    if (records) out << "error " + error;
    out << "sound Push";
    if (readme) out << "error " + error;
    out << (readme ? R"(view [""])" : R"(view ["", "a"])") << "dialog TOKBottomDlg1";
    if (failing == "vantorel.ini") out << "error " + error;
    return out;
}
}  // namespace

// None of the three files may hold the program: a FIFO, a device or a folder in its place is
// refused at once with "access denied" (for the INI file: the usual "cannot write" at the close),
// and a regular file too big for its reader is refused with its own error, never read to the end
// of memory. The program never hangs: it finishes the script and exits with status 0, and the
// file in the way is left as it was, with nothing beside it.
TEST(SpecialFiles, RefusedWithoutHangingOrGrowing)
{
    const QString denied = u("ﾌｧｲﾙへのｱｸｾｽが拒否されました.");
    const QString iniDenied = "%1 " + u("に書き込めません.");
    struct Row {
        const char* file;
        Kind kind;
        QString error;
    };
    const Row rows[] = {
        {"Best.dat", fifo, denied},
        {"Best.dat", endless, denied},
        {"Best.dat", folder, denied},
        {"Readme.txt", fifo, denied},
        {"Readme.txt", endless, denied},
        {"Readme.txt", folder, denied},
        {"Readme.txt", hugeFile("a text over 64 MiB", (qint64(64) << 20) + 1), u("RichEdit での行の挿入ｴﾗｰ.")},
        {"vantorel.ini", fifo, iniDenied},
        {"vantorel.ini", endless, iniDenied},
        {"vantorel.ini", folder, iniDenied},
        {"vantorel.ini", hugeFile("a file over 1 MiB", (qint64(1) << 20) + 1), iniDenied},
    };
    for (const Row& row : rows) {
        const QString file = QString::fromLatin1(row.file);
        SCOPED_TRACE(file.toStdString() + " as " + row.kind.name);
        Folders f;
        const QString name = "work/" + file;
        row.kind.make(f, name);
        const QStringList binBefore = f.entries("bin"), workBefore = f.entries("work");

        QProcess driver;
        driver.setWorkingDirectory(f.path("work"));
        driver.start(f.program(), {"-"});
        ASSERT_TRUE(driver.waitForStarted());
        driver.write(script);
        driver.closeWriteChannel();
        if (!driver.waitForFinished(60'000)) {
            driver.kill();
            driver.waitForFinished();
            ADD_FAILURE() << "the program hung";
            continue;
        }
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
        const QString error = row.error.contains("%1") ? row.error.arg(f.path("work/vantorel.ini")) : row.error;
        EXPECT_EQ(QString::fromUtf8(driver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                  expectedOutput(file, error));
        EXPECT_TRUE(row.kind.unchanged(f.path(name)));
        EXPECT_EQ(f.entries("work"), workBefore);
        EXPECT_EQ(f.entries("bin"), binBefore);
    }
}
