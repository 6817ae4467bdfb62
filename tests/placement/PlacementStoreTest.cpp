// SPDX-License-Identifier: GPL-3.0-or-later
// The placement store on a real form: the hook, the after-load restore and the save as the
// window is destroyed, with the frame counted into the stored rectangle.
#include "placement/PlacementStore.h"
#include "placement/PlacementText.h"
#include "placement/WindowSettings.h"

#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "platform/MainWindowBase.h"
#include "platform/ProgramPath.h"
#include "replay/FaultInjectingFileSystem.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// Failure messages show texts as text, points as x,y.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QPoint& point, std::ostream* out) { *out << point.x() << ',' << point.y(); }

using namespace vantorel;

namespace {
// A plain main form as the game's: fixed size, started at (390, 130).
class TestForm final : public MainWindowBase {
public:
    explicit TestForm(bool fixedSize = true)
    {
        setObjectName(QStringLiteral("Form1"));
        if (fixedSize)
            setFixedSize(288, 130);
        else
            resize(288, 130);
        move(390, 130);
    }
    ~TestForm() override { destroyWindowHandle(); }

    std::vector<int>* log = nullptr;

protected:
    bool event(QEvent* e) override
    {
        if (log && e->type() >= QEvent::User) log->push_back(-int(e->type()));
        return MainWindowBase::event(e);
    }
};

// Keeps the placement text in memory.
class MemoryStore final : public PlacementStore {
public:
    using PlacementStore::PlacementStore;
    QString text;
    int writes = 0;
    void writePlacementText(const QString& t) override
    {
        text = t;
        ++writes;
    }
    QString readPlacementText() override { return text; }
};

void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QString outerText(int state, const QRect& frame, const char* minMax = "-1,-1,-1,-1")
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(state)
        .arg(QLatin1String(minMax))
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.left() + frame.width())
        .arg(frame.top() + frame.height());
}

// A form restored from `text` and shown, as the program starts.
struct Started {
    std::unique_ptr<TestForm> form;
    MemoryStore* store;
    bool visibleAfterLoad;
};
Started start(const QString& text, bool resumeIconic = false, bool fixedSize = true)
{
    Started s{std::make_unique<TestForm>(fixedSize), nullptr, false};
    s.store = new MemoryStore(s.form.get());
    s.store->resumeMinimized = resumeIconic;
    s.store->text = text;
    s.store->restoreAfterLoading();
    s.visibleAfterLoad = s.form->isVisible();
    s.form->show();
    settle();
    return s;
}

// Closes the form as the user does (the window hides), then destroys its window.
QString closeAndSave(Started& s)
{
    s.form->close();
    s.form->destroyWindowHandle();
    return s.store->text;
}
}  // namespace

// The hook sees each event before the form, can keep it from the form, and is gone once the
// component or the form's window is.
class Recorder final : public WindowHook {
public:
    Recorder(QWidget* owner, std::vector<int>& log) : WindowHook(owner), log_(log) {}
    QEvent::Type swallow = QEvent::None;

protected:
    bool handleWindowEvent(QEvent* e) override
    {
        if (e->type() >= QEvent::User) log_.push_back(int(e->type()));
        return e->type() == swallow;
    }

private:
    std::vector<int>& log_;
};

TEST(WindowHook, SeesEventsFirstAndGoesAway)
{
    const auto a = QEvent::Type(QEvent::User + 1), b = QEvent::Type(QEvent::User + 2);
    std::vector<int> log;
    auto form = std::make_unique<TestForm>();
    form->log = &log;
    auto* hook = new Recorder(form.get(), log);
    hook->setHookedWindow(form.get());
    hook->swallow = b;

    QEvent ea(a), eb(b);
    QApplication::sendEvent(form.get(), &ea);
    QApplication::sendEvent(form.get(), &eb);
    EXPECT_EQ(log, (std::vector<int>{a, -a, b})) << "hook first; a handled event never reaches the form";

    log.clear();
    delete hook;
    QApplication::sendEvent(form.get(), &ea);
    EXPECT_EQ(log, (std::vector<int>{-a})) << "the component's destruction removes the hook";

    log.clear();
    hook = new Recorder(form.get(), log);
    hook->setHookedWindow(form.get());
    form->destroyWindowHandle();
    const int destroyed = MainWindowBase::windowDestroyEventType();
    EXPECT_EQ(log, (std::vector<int>{destroyed, -destroyed}));
    log.clear();
    QApplication::sendEvent(form.get(), &ea);
    EXPECT_EQ(log, (std::vector<int>{-a})) << "the hook went with the window";
    EXPECT_EQ(hook->hookedWindow(), form.get());
    EXPECT_FALSE(hook->hooked());
}

TEST(WindowHook, ForgetsAWindowDestroyedBeforeIt)
{
    std::vector<int> log;
    QWidget owner;
    Recorder hook(&owner, log);
    auto form = std::make_unique<TestForm>();
    hook.setHookedWindow(form.get());
    form.reset();
    EXPECT_EQ(hook.hookedWindow(), nullptr) << "the removal notification forgets the form";

    auto other = std::make_unique<TestForm>();
    hook.setHookedWindow(other.get());
    hook.setHookedWindow(nullptr);
    log.clear();
    QEvent e(QEvent::Type(QEvent::User + 1));
    QApplication::sendEvent(other.get(), &e);
    EXPECT_TRUE(log.empty()) << "unhooked";
}

// What was saved comes back: the outer rectangle is the frame's, so the window reopens with
// its frame where it was and saving again gives the very same text.
TEST(PlacementStore, RoundTripKeepsTheFramePosition)
{
    Started first = start(QString());
    first.form->move(100, 120);
    settle();
    const QRect frame = first.form->frameGeometry();
    ASSERT_EQ(frame.topLeft(), QPoint(100, 120));
    const QString saved = closeAndSave(first);
    EXPECT_EQ(saved, outerText(0, frame));

    Started second = start(saved);
    EXPECT_FALSE(second.visibleAfterLoad) << "restoring keeps the window hidden";
    EXPECT_EQ(second.form->frameGeometry(), frame);
    EXPECT_EQ(closeAndSave(second), saved) << "no drift from run to run";
}

TEST(PlacementStore, ResizableFormTakesTheStoredOuterSize)
{
    Started s = start(QStringLiteral("0,-1,-1,-1,-1,100,60,500,360"), false, false);
    EXPECT_EQ(s.form->frameGeometry(), QRect(100, 60, 400, 300));
    EXPECT_EQ(closeAndSave(s), QStringLiteral("0,-1,-1,-1,-1,100,60,500,360"));
}

// Hand-written values: anything but nine items is ignored whole; an item that is not an
// integer keeps the form's own value; state 2 opens maximized, state 1 only with resumeMinimized.
// A rectangle off every screen comes onto the primary screen at the nearest position that
// shows it whole (a larger one at its top-left corner); one partly on it is kept.
TEST(PlacementStore, HandWrittenValues)
{
    const QPoint formFile(390, 130);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int areaRight = area.left() + area.width(), areaBottom = area.top() + area.height();
    const QByteArray pastTheRight =
        QByteArray::number(areaRight) + ",50," + QByteArray::number(areaRight + 288) + ",180";
    const QByteArray partlyOn =
        QByteArray::number(areaRight - 100) + ",50," + QByteArray::number(areaRight + 188) + ",180";
    struct Row {
        const char* name;
        QByteArray text;
        bool resumeIconic;
        QPoint framePos;
        Qt::WindowStates state;
    };
    const Row rows[] = {
        {"none", "", false, formFile, Qt::WindowNoState},
        {"8 items", "0,-1,-1,-1,100,50,388,180", false, formFile, Qt::WindowNoState},
        {"10 items", "0,-1,-1,-1,-1,100,50,388,180,0", false, formFile, Qt::WindowNoState},
        {"nine items", "0,-1,-1,-1,-1,100,50,388,180", false, {100, 50}, Qt::WindowNoState},
        {"left not numeric", "0,-1,-1,-1,-1,x,50,388,180", false, {390, 50}, Qt::WindowNoState},
        {"top empty", "0,-1,-1,-1,-1,100,,388,180", false, {100, 130}, Qt::WindowNoState},
        {"blanks, quotes and hex", " 0 -1 -1 -1 -1 \"$64\" ,  \" 50\",388,180", false, {100, 50}, Qt::WindowNoState},
        {"off the screen, below left",
         "0,-1,-1,-1,-1,-3000,5000,-2712,5130",
         false,
         {area.left(), areaBottom - 130},
         Qt::WindowNoState},
        {"just past the right edge", "0,-1,-1,-1,-1," + pastTheRight, false, {areaRight - 288, 50}, Qt::WindowNoState},
        {"partly on the screen", "0,-1,-1,-1,-1," + partlyOn, false, {areaRight - 100, 50}, Qt::WindowNoState},
        {"off the screen and larger", "0,-1,-1,-1,-1,20000,20000,30000,30000", false, area.topLeft(),
         Qt::WindowNoState},
        {"state 2", "2,-1,-1,-1,-1,100,50,388,180", false, {}, Qt::WindowMaximized},
        {"state 1 without resumeMinimized", "1,-1,-1,-1,-1,100,50,388,180", false, {100, 50}, Qt::WindowNoState},
        {"state 1 with resumeMinimized", "1,-1,-1,-1,-1,100,50,388,180", true, {}, Qt::WindowMinimized},
        {"state not numeric", "max,-1,-1,-1,-1,100,50,388,180", false, {100, 50}, Qt::WindowNoState},
        {"state out of range", "7,-1,-1,-1,-1,100,50,388,180", false, {100, 50}, Qt::WindowNoState},
    };
    for (const Row& row : rows) {
        Started s = start(QString::fromLatin1(row.text), row.resumeIconic);
        SCOPED_TRACE(row.text.constData());
        EXPECT_FALSE(s.visibleAfterLoad) << row.name;
        EXPECT_EQ(s.form->windowState(), row.state) << row.name;
        if (row.state == Qt::WindowNoState) {
            EXPECT_EQ(s.form->frameGeometry().topLeft(), row.framePos) << row.name;
            EXPECT_EQ(s.form->size(), QSize(288, 130)) << row.name << ": a fixed-size form keeps its size";
        }
    }
}

// Without a kept placement the form's own position stands where the window shows whole on
// the primary screen; elsewhere the window goes to the nearest position that shows it whole.
TEST(PlacementStore, StartPositionShowsTheWindowWhole)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int areaRight = area.left() + area.width();
    const struct {
        const char* name;
        QPoint start;
        std::function<QPoint(QSize)> expected;
    } rows[] = {
        {"whole on the screen", {390, 130}, [](QSize) { return QPoint(390, 130); }},
        {"past the right edge",
         {areaRight - 100, 130},
         [&](QSize outer) { return QPoint(areaRight - outer.width(), 130); }},
        {"above and left of it", {area.left() - 50, area.top() - 20}, [&](QSize) { return area.topLeft(); }},
    };
    for (const auto& row : rows) {
        auto form = std::make_unique<TestForm>();
        form->move(row.start);
        auto* store = new MemoryStore(form.get());
        store->restoreAfterLoading();
        form->show();
        settle();
        EXPECT_EQ(form->frameGeometry().topLeft(), row.expected(form->frameGeometry().size())) << row.name;
    }
}

// Any nine 32-bit numbers are taken without overflow (the window system gets them within its
// reach), and what is saved after them is nine integers again.
TEST(PlacementStore, ExtremeNumbers)
{
    for (const char* text : {"2,-2147483648,2147483647,-1,-1,-2147483648,-2147483648,2147483647,2147483647",
                             "0,0,0,0,0,2147483647,2147483647,-2147483648,-2147483648"}) {
        Started s = start(QString::fromLatin1(text));
        s.form->showNormal();
        settle();
        s.store->savePlacement();
        const auto items = splitPlacementItems(s.store->text.toStdString());
        ASSERT_EQ(items.size(), 9u) << text;
        for (const std::string& item : items) EXPECT_TRUE(integerItem(item)) << text << ": " << item;
    }
}

// The state code: 2 maximized (with the normal rectangle from before), 0 for the main form
// when minimized (it is not the application's window), 1 for another form minimized.
TEST(PlacementStore, StateCodes)
{
    Started s = start(QString());
    const QRect normal = s.form->frameGeometry();
    s.form->showMaximized();
    settle();
    ASSERT_TRUE(s.form->isMaximized());
    EXPECT_EQ(closeAndSave(s), outerText(2, normal));

    Started reopened = start(outerText(2, normal));
    EXPECT_TRUE(reopened.form->isMaximized());
    reopened.store->savePlacement();
    EXPECT_EQ(reopened.store->text, outerText(2, normal)) << "never shown normal: the stored rectangle stays";
    reopened.form->showNormal();
    settle();
    EXPECT_EQ(reopened.form->frameGeometry(), normal) << "the normal rectangle under the maximized window";

    Started minimized = start(QString());
    minimized.form->showMinimized();
    settle();
    ASSERT_TRUE(minimized.form->isMinimized());
    EXPECT_EQ(closeAndSave(minimized), outerText(0, normal));

    QWidget other;  // a form that is not the main form
    other.move(10, 20);
    other.resize(100, 50);
    MemoryStore store(&other);
    store.restoreAfterLoading();
    other.showMinimized();
    settle();
    store.savePlacement();
    EXPECT_TRUE(store.text.startsWith(QStringLiteral("1,"))) << store.text.toStdString();
}

TEST(PlacementStore, MinimizedAndMaximizedPositionsComeBack)
{
    const QString text = QStringLiteral("0,7,-8,9,10,100,50,388,180");
    Started s = start(text);
    s.store->savePlacement();
    EXPECT_EQ(s.store->text.section(',', 1, 4), QStringLiteral("7,-8,9,10"));
}

TEST(PlacementStore, NotKeepingThePlacementHooksButNeverRestoresOrSaves)
{
    TestForm form;
    auto* store = new MemoryStore(&form);
    store->keepPlacement = false;
    store->text = QStringLiteral("0,-1,-1,-1,-1,100,50,388,180");
    store->restoreAfterLoading();
    EXPECT_TRUE(store->hooked());
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(form.pos(), QPoint(390, 130));
    form.destroyWindowHandle();
    EXPECT_EQ(store->writes, 0);
}

// Restoring after loading keeps the state the window has: a visible normal window stays
// visible and normal, at the new rectangle.
TEST(PlacementStore, RestoreAfterLoadingKeepsTheWindowsState)
{
    Started s = start(QString());
    s.store->text = QStringLiteral("2,-1,-1,-1,-1,100,50,388,180");
    s.store->restorePlacement();
    settle();
    EXPECT_TRUE(s.form->isVisible());
    EXPECT_EQ(s.form->windowState(), Qt::WindowNoState);
    EXPECT_EQ(s.form->frameGeometry().topLeft(), QPoint(100, 50));
}

// The INI store: "[Bounds]" and "Form1.Bounds" in the file beside the program; a file that
// cannot be written raises "<path> に書き込めません" out of the window's destruction.
class IniStore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath("vantorel");
        QFile exe(program);
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        ::chmod(QFile::encodeName(program).constData(), 0755);
        setProgramArgv0(QFile::encodeName(program).constData());
    }
    void TearDown() override { setProgramArgv0(QFile::encodeName(QCoreApplication::arguments().front()).constData()); }
    QTemporaryDir dir;
    QString program;
};

TEST_F(IniStore, WritesTheFileBesideTheProgram)
{
    EXPECT_EQ(IniPlacementStore::iniFilePath(), program + ".ini");
    QRect frame;
    {
        TestForm form;
        auto* store = new IniPlacementStore(&form);
        store->restoreAfterLoading();
        form.show();
        settle();
        frame = form.frameGeometry();
        form.close();
    }
    QFile ini(program + ".ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(ini.readAll()), "[Bounds]\r\nForm1.Bounds=" + outerText(0, frame) + "\r\n");

    TestForm again;
    auto* store = new IniPlacementStore(&again);
    EXPECT_EQ(store->readPlacementText(), outerText(0, frame));
    store->restoreAfterLoading();
    again.show();
    settle();
    EXPECT_EQ(again.frameGeometry(), frame);
}

TEST_F(IniStore, WriteFailureRaisesItsMessage)
{
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    setProgramArgv0(QFile::encodeName(dir.filePath("plain/vantorel")).constData());

    TestForm form;
    auto* store = new IniPlacementStore(&form);
    store->restoreAfterLoading();
    EXPECT_EQ(form.pos(), QPoint(390, 130)) << "no file: the form keeps its own position";
    try {
        form.destroyWindowHandle();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), dir.filePath("plain/vantorel.ini") + QStringLiteral(" に書き込めません"));
    }
}

// A full disk or quota, at whichever step of the INI file's write it shows, is named after the
// file's name as for every other file the game writes; other failures give the name alone. The
// same for each store of the INI file: the placement's as the window closes, the zoom factor's
// as it is chosen, the results window's as it closes.
TEST_F(IniStore, FullDiskIsNamedInTheMessage)
{
    const std::pair<const char*, std::function<void()>> otherStores[] = {
        {"zoom", [] { storeZoom(2); }},
        {"results", [] { storeResultsGeometry(QRect(10, 10, 500, 420)); }},
    };
    struct Row {
        const char* name;
        FileStep step;
        int error;
        QString after;
    };
    const QString full = QStringLiteral(": ﾃﾞｨｽｸがいっぱいです");
    const Row rows[] = {
        {"write, disk full", FileStep::Write, ENOSPC, full},   {"write, over quota", FileStep::Write, EDQUOT, full},
        {"create, disk full", FileStep::Create, ENOSPC, full}, {"flush, disk full", FileStep::Fsync, ENOSPC, full},
        {"write refused", FileStep::Write, EIO, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestForm form;
        auto* store = new IniPlacementStore(&form);
        store->restoreAfterLoading();
        FaultInjectingFileSystem faults;
        ScopedFileSystem scoped(faults);
        faults.arm(row.step, row.error);
        try {
            form.destroyWindowHandle();
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), program + QStringLiteral(".ini に書き込めません") + row.after);
        }
        for (const auto& [store, write] : otherStores) {
            SCOPED_TRACE(store);
            faults.arm(row.step, row.error);
            try {
                write();
                ADD_FAILURE() << "no error";
            } catch (const Exception& error) {
                EXPECT_EQ(error.message(), program + QStringLiteral(".ini に書き込めません") + row.after);
            }
        }
    }
}
