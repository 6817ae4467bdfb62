// Soak run: thousands of whole games with random keys, menus and clocks, invariants after every frame.
//
// vantorel-soak [--games N] [--seed S] [--window W] [--max-growth BYTES] [--max-frames F]
//               [--heap-log FILE] [--memory-profile]
//
// Starts the program as the game does (same start-up, same TForm1, files in a fresh folder),
// with timers stepped by hand as the scripted driver steps them, and plays until N games of
// both kinds have reached their result. After every frame, key, tick and menu command it checks:
// the nine columns show nine different letters while they exist, every sprite keeps to its
// rules, the draw list is sorted by ZOrder, Score equals the scoring events minus the wrong keys
// since arming, no error is reported and "Best.dat" holds the stored pair. After each finished
// game it samples the heap; over the last W games the live heap must not grow by more than
// BYTES. Prints its figures; exits 1 on the first broken invariant, naming the event and seed.
// --heap-log writes one line per finished game: game, frames, live heap, resident bytes, sound
// device started; --memory-profile (sanitizer builds) prints the heap by allocation site at
// both ends of the window.
#include "game/BestRecords.h"
#include "ui/Program.h"
#include "game/Sprites.h"
#include "ui/MainWindow.h"
#include "pictures/PictureList.h"
#include "platform/Application.h"
#include "platform/ModalUi.h"
#include "platform/RunTimeRandom.h"
#include "platform/IntervalTimer.h"
#include "surface/FrameTimer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VANTOREL_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOREL_SOAK_ASAN 1
#endif
#endif
#ifdef VANTOREL_SOAK_ASAN
// The sanitizer runtime's count of live heap bytes and its heap profile (g++ ships no header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(size_t topPercent, size_t maxContexts);
#endif

using namespace vantorel;

namespace {

struct Options {
    long games = 2000;
    uint64_t seed = 1;
    long window = 1000;
    long maxGrowth = 256 * 1024;
    int maxFrames = 60;  // frames between two countdown ticks: 0 to this many
    std::string heapLog;
    bool memoryProfile = false;  // sanitizer builds: the heap's allocation sites at both ends of the window
};

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: vantorel-soak [--games N] [--seed S] [--window W] [--max-growth BYTES] "
                         "[--max-frames F] [--heap-log FILE] [--memory-profile]\n");
    std::exit(2);
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--memory-profile") {
            o.memoryProfile = true;
            continue;
        }
        if (i + 1 >= argc) usage();
        const char* value = argv[++i];
        if (name == "--heap-log") {
            o.heapLog = value;
            continue;
        }
        char* end = nullptr;
        const long long number = std::strtoll(value, &end, 10);
        if (!end || *end || number < 0) usage();
        if (name == "--games") o.games = long(number);
        else if (name == "--seed") o.seed = uint64_t(number);
        else if (name == "--window") o.window = long(number);
        else if (name == "--max-growth") o.maxGrowth = long(number);
        else if (name == "--max-frames") o.maxFrames = int(number);
        else usage();
    }
    if (o.games < 1) usage();
    o.window = std::min(o.window, o.games / 2);
    return o;
}

// Bytes the program holds on the heap now.
size_t liveHeapBytes()
{
#ifdef VANTOREL_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

size_t peakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return size_t(usage.ru_maxrss) * 1024;
}

// Modal boxes are answered at once; any error box is a finding.
struct SoakUi final : ModalUi {
    std::vector<std::string> errors;
    bool answer = false;
    void showError(const QString&, const QString& text) override { errors.push_back(text.toStdString()); }
    bool confirm(const QString&, const QString&) override { return answer; }
    int execDialog(QDialog&, const char*) override { return 1; }
};

struct Broken {
    std::string what;
};

class Soak {
public:
    Soak(TForm1& form, SoakUi& ui, const Options& options)
        : form_(form), ui_(ui), options_(options), random_(options.seed)
    {
        setTimeOfDaySource([this] { return clock(); });
        if (!options.heapLog.empty()) heapLog_ = std::fopen(options.heapLog.c_str(), "w");
        // The samples' own room is taken now, or it would show as growth.
        heapAfterGame.reserve(size_t(options.games) + 1);
    }
    ~Soak()
    {
        setTimeOfDaySource({});
        if (heapLog_) std::fclose(heapLog_);
    }

    void run();

    long completed = 0, typingGames = 0, hittingGames = 0, interrupted = 0;
    uint64_t frames = 0, keys = 0, menus = 0, ticks = 0, events = 0;
    std::vector<size_t> heapAfterGame;
    size_t peakHeap = 0;

private:
    // ---- Random choices -------------------------------------------------------------------
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    uint32_t clock()
    {
        switch (clockMode_) {
        case 0: return fixedClock_;                                     // one millisecond for all
        case 1: return fixedClock_ = (fixedClock_ + 1 + below(40)) % 86400000u;  // time goes on
        default: return uint32_t(below(86400000));                      // anything at all
        }
    }
    void newClock()
    {
        clockMode_ = below(3);
        fixedClock_ = uint32_t(below(86400000));
    }

    uint16_t randomKey()
    {
        static const uint16_t others[] = {8, 9, 13, 16, 17, 18, 20, 27, 37, 38, 39, 40, 48, 49, 50, 57,
                                          112, 113, 123, 186, 187, 188, 189, 190, 191, 192, 219, 226, 1000};
        const int kind = below(100);
        if (kind < 50 && lettersShown()) return form_.ColumnLetter[1 + below(9)];
        if (kind < 75) return uint16_t('A' + below(26));
        if (kind < 85) return 32;
        if (kind < 98) return others[below(int(std::size(others)))];
        return uint16_t(1 + below(65535));
    }

    // ---- Events, each followed by the checks ------------------------------------------------
    void key(uint16_t code);
    void frame();
    void tick(TTimer* timer, int32_t& secondsLeft);
    void menu(QAction* item);
    void interrupt();
    void settle();
    void playOneGame();

    // ---- What is checked --------------------------------------------------------------------
    bool lettersShown() const;
    bool ballShown() const;
    void check(const char* after);
    void fail(const std::string& what) { throw Broken{what}; }
    void checkRecordsFile();

    TForm1& form_;
    SoakUi& ui_;
    const Options& options_;
    std::mt19937_64 random_;
    int clockMode_ = 0;
    uint32_t fixedClock_ = 0;
    int32_t expectedScore_ = 0;  // scoring events minus wrong keys since arming
    FILE* heapLog_ = nullptr;
};

bool Soak::lettersShown() const
{
    for (const auto& s : form_.DXSpriteEngine1.Engine()->Children())
        if (dynamic_cast<const TLetterColumn*>(s.get())) return true;
    return false;
}

bool Soak::ballShown() const
{
    for (const auto& s : form_.DXSpriteEngine1.Engine()->Children())
        if (dynamic_cast<const TTama*>(s.get())) return true;
    return false;
}

void Soak::check(const char* after)
{
    ++events;
    std::ostringstream why;
    const auto broken = [&](const std::string& what) {
        why << what << " (after " << after << ", event " << events << ", game " << completed + 1
            << ", seed " << options_.seed << ")";
        fail(why.str());
    };
    if (!ui_.errors.empty()) broken("error reported: " + ui_.errors.front());

    // The playfield holds one of: nothing, a banner, the nine columns, the nine columns and the ball.
    const TSpriteEngine* root = form_.DXSpriteEngine1.Engine();
    const auto& children = root->Children();
    int letters = 0, balls = 0, banners = 0;
    for (const auto& child : children) {
        const TSprite& s = *child;
        if (s.IsDead()) broken("a dead sprite left after the sweep");
        if (const auto* letter = dynamic_cast<const TLetterColumn*>(&s)) {
            const int k = letter->column();
            if (k != letters + 1 || balls || banners) broken("columns out of creation order");
            ++letters;
            if (s.X != 32.0 * (k - 1)) broken("column " + std::to_string(k) + " moved sideways");
            if (!(s.Y >= 0.0 && s.Y <= 144.0) || s.Y != 2.0 * int(s.Y / 2.0))
                broken("column " + std::to_string(k) + " at y " + std::to_string(s.Y));
            if (s.Width != 32 || s.Height != 32 || s.ZOrder() != 2) broken("column sprite size or order");
            const uint8_t code = form_.ColumnLetter[k];
            if (code < 'A' || code > 'Z') broken("column " + std::to_string(k) + " without a letter");
            if (!letter->PictureItem || letter->PictureItem->Name != QString(QChar(code)))
                broken("column " + std::to_string(k) + " shows another letter than its own");
        } else if (const auto* ball = dynamic_cast<const TTama*>(&s)) {
            if (letters != 9 || balls) broken("a ball without the nine columns before it");
            ++balls;
            if (!(s.X >= 0.0 && s.X <= 256.0) || s.X != int(s.X) || s.Y != 66.0) broken("ball at x " + std::to_string(s.X));
            if (s.Width != 33 || s.Height != 32 || s.ZOrder() != 3) broken("ball size or order");
            if (!ball->PictureItem || ball->PictureItem->Name != "Tama") broken("ball picture");
        } else if (const auto* banner = dynamic_cast<const TTitle*>(&s)) {
            ++banners;
            if (s.X != 144.0 || s.Y != 49.0 || s.Width != 0 || s.Height != 0) broken("banner position or size");
            const QString name = banner->PictureItem ? banner->PictureItem->Name : QString();
            if (name != "Title" && name != "New" && name != "End") broken("banner picture " + name.toStdString());
        } else {
            broken(std::string("a sprite of kind ") + spriteClassName(s));
        }
    }
    if (letters != 0 && letters != 9) broken(std::to_string(letters) + " columns");
    if (banners > 1 || (banners && letters)) broken("a banner over the columns");

    // Nine different letters while the columns exist.
    if (letters == 9) {
        for (int a = 1; a <= 9; ++a)
            for (int b = a + 1; b <= 9; ++b)
                if (form_.ColumnLetter[a] == form_.ColumnLetter[b])
                    broken("columns " + std::to_string(a) + " and " + std::to_string(b) + " show the same letter");
    }
    for (int k = 1; k <= 9; ++k)
        if (form_.ColumnFalling[k] > 1 || form_.ColumnHit[k] > 1) broken("a column flag other than 0 or 1");

    // The draw list holds the children, sorted by ZOrder.
    const auto& draw = root->DrawList();
    if (draw.size() != children.size()) broken("draw list and children differ in size");
    for (size_t i = 0; i < draw.size(); ++i) {
        if (i > 0 && draw[i - 1]->ZOrder() > draw[i]->ZOrder()) broken("draw list not sorted by ZOrder");
        if (std::none_of(children.begin(), children.end(), [&](const auto& c) { return c.get() == draw[i]; }))
            broken("draw list holds a sprite that is not a child");
    }

    // The game state.
    if (form_.Score != expectedScore_)
        broken("Score " + std::to_string(form_.Score) + ", expected " + std::to_string(expectedScore_));
    if (form_.TypeArmed > 1 || form_.HitArmed > 1 || form_.TypeArmed + form_.HitArmed > 1) broken("armed flags");
    if (form_.Timer1->Enabled() && !form_.TypeArmed) broken("Timer1 runs without a typing game");
    if (form_.Timer2->Enabled() && !form_.HitArmed) broken("Timer2 runs without a hitting game");
    if (form_.Timer1->Enabled() && form_.Timer2->Enabled()) broken("both countdowns run");
    if (form_.TypeSecondsLeft < 0 || form_.TypeSecondsLeft > 60 || form_.HitSecondsLeft < 0 || form_.HitSecondsLeft > 60)
        broken("seconds left out of 0 to 60");
    if (form_.TamaToRight > 1) broken("TamaToRight");
}

void Soak::checkRecordsFile()
{
    int32_t type = 0, hit = 0;
    try {
        readBestRecords(kBestRecordsFile, type, hit);
    } catch (const std::exception& error) {
        fail(std::string("Best.dat cannot be read: ") + error.what());
    }
    if (QFileInfo(QString::fromStdString(kBestRecordsFile)).size() != 8) fail("Best.dat is not 8 bytes long");
    if (type != form_.TypeBest || hit != form_.HitBest)
        fail("Best.dat holds " + std::to_string(type) + ", " + std::to_string(hit) + " after storing " +
             std::to_string(form_.TypeBest) + ", " + std::to_string(form_.HitBest));
}

void Soak::key(uint16_t code)
{
    // What the key should do, judged from the state before it.
    const bool armed = (form_.TypeArmed == 1 && !form_.Timer1->Enabled()) ||
                       (form_.HitArmed == 1 && !form_.Timer2->Enabled());
    const bool starts = armed && code == 32;
    // Before Space nothing counts; a letter on show counts in the typing game unless it is
    // falling already; any other key costs a point while a game runs.
    if (!armed) {
        int column = 0;
        for (int c = 1; c <= 9 && !column; ++c)
            if (code == form_.ColumnLetter[c]) column = c;
        if (column) expectedScore_ += form_.ColumnFalling[column] == 1 ? 0 : form_.TypeArmed;
        else expectedScore_ -= form_.TypeArmed + form_.HitArmed;
    }
    ++keys;
    Application.guard([&] { form_.FormKeyUp(code); });
    if (starts) {
        // Each game starts at 0 with nine standing letters.
        if (form_.Score != 0) fail("a game started with the count " + std::to_string(form_.Score));
        for (int k = 1; k <= 9; ++k)
            if (form_.ColumnFalling[k] || form_.ColumnHit[k]) fail("a game started with column " + std::to_string(k) + " flagged");
    }
    check("key");
}

void Soak::frame()
{
    if (!form_.DXTimer1->Enabled()) return;
    const bool ball = ballShown();
    ++frames;
    form_.DXTimer1->trigger();
    // A letter the ball meets is flagged in that frame and replaced in the next one first, so
    // the flags set after a frame are that frame's hits.
    if (ball)
        for (int k = 1; k <= 9; ++k) expectedScore_ += form_.ColumnHit[k];
    check("frame");
    if (frames % 32 == 0) settle();
}

void Soak::tick(TTimer* timer, int32_t& secondsLeft)
{
    if (!timer->Enabled()) return;
    const bool ends = secondsLeft == 0;
    const int32_t best = timer == form_.Timer1 ? form_.TypeBest : form_.HitBest;
    const int32_t count = form_.Score;
    ++ticks;
    timer->trigger();
    if (ends) {
        expectedScore_ = 0;
        ++completed;
        (timer == form_.Timer1 ? typingGames : hittingGames) += 1;
        const int32_t nowBest = timer == form_.Timer1 ? form_.TypeBest : form_.HitBest;
        if (nowBest != std::max(best, count)) fail("the best count did not take a better count");
    }
    checkRecordsFile();
    check("tick");
    settle();
}

void Soak::menu(QAction* item)
{
    const bool arming = item == form_.U1 || item == form_.A1;
    const size_t errorsBefore = ui_.errors.size();
    ++menus;
    item->trigger();  // a disabled item does nothing, as a click on it
    if (item == form_.T1 || (arming && item->isEnabled() && ui_.errors.size() == errorsBefore)) expectedScore_ = 0;
    checkRecordsFile();  // no store fails here: the file always holds the best fields
    check(item->objectName().toUtf8().constData());
    settle();
}

// The event loop's own work between events, including the deferred deletes of closed dialogs.
void Soak::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Soak::interrupt()
{
    QAction* const items[] = {form_.T1, form_.U1, form_.A1, form_.I1, form_.I2,
                              form_.OptionSound, form_.ReadmeR1, form_.About1};
    ui_.answer = chance(0.5);
    menu(items[below(int(std::size(items)))]);
}

void Soak::playOneGame()
{
    if (chance(0.3)) newClock();
    // Between games: now and then the title screen, a reset, the sound switch, a dialog.
    if (chance(0.3)) menu(form_.T1);
    if (form_.I1->isEnabled() && chance(0.1)) {
        ui_.answer = chance(0.7);
        menu(chance(0.5) ? form_.I1 : form_.I2);
    }
    if (chance(0.05)) menu(form_.OptionSound);
    if (chance(0.02)) menu(chance(0.5) ? form_.ReadmeR1 : form_.About1);

    const bool typing = chance(0.5);
    menu(typing ? form_.U1 : form_.A1);
    TTimer* timer = typing ? form_.Timer1 : form_.Timer2;
    int32_t& secondsLeft = typing ? form_.TypeSecondsLeft : form_.HitSecondsLeft;
    // Keys before Space, which do nothing.
    for (int n = below(4); n > 0; --n) key(randomKey());
    key(32);

    const long before = completed;
    const double keyPerFrame = 0.02 + 0.2 * std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    while (timer->Enabled()) {
        for (int f = below(options_.maxFrames + 1); f > 0; --f) {
            while (chance(keyPerFrame)) key(randomKey());
            frame();
        }
        if (chance(0.004)) {
            interrupt();
            if (!timer->Enabled()) break;  // another arming or the title screen ended this game
        }
        tick(timer, secondsLeft);
    }
    if (completed == before) ++interrupted;
    // The banner shows for a while.
    for (int f = below(30); f > 0; --f) frame();
}

void Soak::run()
{
    long reported = 0;
    while (completed < options_.games) {
        playOneGame();
        if (long(heapAfterGame.size()) < completed) {
            // Every sample with the sound device stopped: the sound library's mixing buffers
            // come and go with its own timing, 8 MiB at a time.
            const bool soundOn = form_.OptionSound->isChecked();
            if (soundOn) menu(form_.OptionSound);
            settle();
            const size_t heap = liveHeapBytes();
#ifdef VANTOREL_SOAK_ASAN
            if (options_.memoryProfile && (completed == options_.games - options_.window || completed == options_.games)) {
                std::fprintf(stderr, "soak: heap profile after game %ld\n", completed);
                __sanitizer_print_memory_profile(90, 40);
            }
#endif
            if (soundOn) menu(form_.OptionSound);
            heapAfterGame.resize(size_t(completed), heap);
            peakHeap = std::max(peakHeap, heap);
            if (heapLog_) {
                std::fprintf(heapLog_, "%ld %llu %zu %zu %d\n", completed, static_cast<unsigned long long>(frames),
                             heap, residentBytes(), form_.DXSound1.Started() ? 1 : 0);
                std::fflush(heapLog_);
            }
        }
        if (completed / 100 > reported / 100) {
            reported = completed;
            std::fprintf(stderr, "soak: %ld games, %llu frames, live heap %.2f MiB, resident %.1f MiB\n", completed,
                         static_cast<unsigned long long>(frames), heapAfterGame.back() / 1048576.0,
                         residentBytes() / 1048576.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // The files the program reads, in a folder of their own.
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        std::fprintf(stderr, "vantorel-soak: no working folder\n");
        return 1;
    }
    int32_t typeBest = 0, hitBest = 0;
    writeBestRecords(kBestRecordsFile, BestGame::Typing, typeBest, hitBest);
    {
        QFile readme(QStringLiteral("Readme.txt"));
        if (!readme.open(QIODevice::WriteOnly)) return 1;
        readme.write("Vantorel\r\n\x83\x51\x81\x5b\x83\x80\r\n\r\nend\r\n");
    }

    // The game's own start-up, with the timers stepped by hand.
    prepareProcess(argc, argv);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    prepareApplication();
    Application.steppedByHand = true;
    SoakUi ui;
    Application.setModalUi(&ui);

    int status = 0;
    {
        ProgramSession session;
        TForm1& form = session.form();
        form.show();
        QCoreApplication::processEvents();
        Soak soak(form, ui, options);
        try {
            soak.run();
        } catch (const Broken& broken) {
            std::fprintf(stderr, "vantorel-soak: FAIL: %s\n", broken.what.c_str());
            status = 1;
        }

        const auto& heap = soak.heapAfterGame;
        const long window = options.window;
        long growth = 0;
        if (status == 0 && window > 0 && long(heap.size()) > window) {
            const size_t last = heap.back();
            const size_t start = heap[heap.size() - 1 - size_t(window)];
            growth = long(last) - long(start);
            const size_t windowPeak = *std::max_element(heap.end() - window, heap.end());
            const size_t earlierPeak = *std::max_element(heap.begin(), heap.end() - window);
            std::printf("soak: live heap %zu bytes after game %zu, %zu after game %zu: growth %ld bytes "
                        "over the last %ld games (peak %zu in them, %zu before)\n",
                        start, heap.size() - size_t(window), last, heap.size(), growth, window, windowPeak, earlierPeak);
            if (growth > options.maxGrowth || long(windowPeak) - long(earlierPeak) > options.maxGrowth) {
                std::fprintf(stderr, "vantorel-soak: FAIL: the heap grows (limit %ld bytes)\n", options.maxGrowth);
                status = 1;
            }
        }
        std::printf("soak: %ld games (%ld typing, %ld hitting), %ld interrupted, %llu frames, %llu keys, "
                    "%llu ticks, %llu menu commands, seed %llu\n",
                    soak.completed, soak.typingGames, soak.hittingGames, soak.interrupted,
                    static_cast<unsigned long long>(soak.frames), static_cast<unsigned long long>(soak.keys),
                    static_cast<unsigned long long>(soak.ticks), static_cast<unsigned long long>(soak.menus),
                    static_cast<unsigned long long>(options.seed));
        std::printf("soak: peak live heap %.1f MiB, peak resident %.1f MiB%s\n", soak.peakHeap / 1048576.0,
                    peakResidentBytes() / 1048576.0,
#ifdef VANTOREL_SOAK_ASAN
                    " (AddressSanitizer build)"
#else
                    ""
#endif
        );
        std::fflush(stdout);
        form.close();
        QCoreApplication::processEvents();
    }
    Application.setModalUi(nullptr);
    return status;
}
