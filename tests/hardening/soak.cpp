// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run: thousands of whole games with random keys, menus and clocks, invariants after every frame.
//
// vantorel-soak [--games N] [--seed S] [--window W] [--max-growth BYTES] [--max-frames F]
//               [--heap-log FILE] [--memory-profile]
//
// Starts the program as the game does (same start-up, same MainWindow, files in a fresh folder),
// with timers stepped by hand as the scripted driver steps them, and plays until N games of
// both kinds have reached their result. After every frame, key, tick and menu command it checks:
// the nine columns show nine different letters while they exist, every sprite keeps to its
// rules, the draw list is sorted by ZOrder, Score equals the scoring events minus the wrong keys
// since arming, no error is reported and "Best.dat" holds the stored pair. After each finished
// game it samples the heap; over the last W games the live heap must not grow by more than
// BYTES. At the end "History.sqlite" must hold one record of each finished game and none of an
// interrupted one, each with the result seen and figures that add up to its count. Prints its figures; exits 1 on the
// first broken invariant, naming the event and seed.
// --heap-log writes one line per finished game: game, frames, live heap, resident bytes, sound
// device started; --memory-profile (sanitizer builds) prints the heap by allocation site at
// both ends of the window.
#include "game/Ball.h"
#include "game/Banner.h"
#include "game/BestRecords.h"
#include "game/LetterTile.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "pictures/PictureList.h"
#include "platform/Application.h"
#include "platform/IntervalTimer.h"
#include "replay/DriverVocabulary.h"
#include "replay/HeadlessSession.h"
#include "surface/FrameTimer.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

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
        if (name == "--games")
            o.games = long(number);
        else if (name == "--seed")
            o.seed = uint64_t(number);
        else if (name == "--window")
            o.window = long(number);
        else if (name == "--max-growth")
            o.maxGrowth = long(number);
        else if (name == "--max-frames")
            o.maxFrames = int(number);
        else
            usage();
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

struct Broken {
    std::string what;
};

class Soak {
public:
    // Modal boxes are answered at once (`answer`); any error box is a finding.
    Soak(MainWindow& window, HeadlessSession& session, const Options& options)
        : window_(window), state_(window.rules().state()), session_(session), ui_(session.boxes), options_(options),
          random_(options.seed)
    {
        session.clockSource = [this] { return clock(); };
        if (!options.heapLog.empty()) heapLog_ = std::fopen(options.heapLog.c_str(), "w");
        // The samples' own room is taken now, or it would show as growth.
        heapAfterGame.reserve(size_t(options.games) + 1);
    }
    ~Soak()
    {
        session_.clockSource = nullptr;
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
        case 0: return fixedClock_;                                              // one millisecond for all
        case 1: return fixedClock_ = (fixedClock_ + 1 + below(40)) % 86400000u;  // time goes on
        default: return uint32_t(below(86400000));                               // anything at all
        }
    }
    void newClock()
    {
        clockMode_ = below(3);
        fixedClock_ = uint32_t(below(86400000));
    }

    uint16_t randomKey()
    {
        static const uint16_t others[] = {8,  9,   13,  16,  17,  18,  20,  27,  37,  38,  39,  40,  48,  49,  50,
                                          57, 112, 113, 123, 186, 187, 188, 189, 190, 191, 192, 219, 226, 1000};
        const int kind = below(100);
        if (kind < 50 && lettersShown()) return state_.columnLetter[1 + below(9)];
        if (kind < 75) return uint16_t('A' + below(26));
        if (kind < 85) return 32;
        if (kind < 98) return others[below(int(std::size(others)))];
        return uint16_t(1 + below(65535));
    }

    // ---- Events, each followed by the checks ------------------------------------------------
    void key(uint16_t code);
    void frame();
    void tick(IntervalTimer* timer, const int32_t& secondsLeft);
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
    void checkHistory();

    MainWindow& window_;
    const GameState& state_;
    HeadlessSession& session_;
    RecordingModalUi& ui_;
    const Options& options_;
    std::mt19937_64 random_;
    int clockMode_ = 0;
    uint32_t fixedClock_ = 0;
    int32_t expectedScore_ = 0;  // scoring events minus wrong keys since arming
    struct Finished {
        GameKind game;
        int32_t count, bestBefore;
    };
    std::vector<Finished> finished_;  // the games that reached their result, in order
    FILE* heapLog_ = nullptr;
};

bool Soak::lettersShown() const
{
    for (const auto& s : window_.rules().playfield().children())
        if (dynamic_cast<const LetterTile*>(s.get())) return true;
    return false;
}

bool Soak::ballShown() const
{
    for (const auto& s : window_.rules().playfield().children())
        if (dynamic_cast<const Ball*>(s.get())) return true;
    return false;
}

void Soak::check(const char* after)
{
    ++events;
    std::ostringstream why;
    const auto broken = [&](const std::string& what) {
        why << what << " (after " << after << ", event " << events << ", game " << completed + 1 << ", seed "
            << options_.seed << ")";
        fail(why.str());
    };
    if (!ui_.errors.empty()) broken("error reported: " + ui_.errors.front().toStdString());

    // The playfield holds one of: nothing, a banner, the nine columns, the nine columns and the ball.
    const SpriteEngine* root = &window_.rules().playfield();
    const auto& children = root->children();
    int letters = 0, balls = 0, banners = 0;
    for (const auto& child : children) {
        const Sprite& s = *child;
        if (const auto* letter = dynamic_cast<const LetterTile*>(&s)) {
            const int k = letter->column();
            if (k != letters + 1 || balls || banners) broken("columns out of creation order");
            ++letters;
            if (s.x != 32.0 * (k - 1)) broken("column " + std::to_string(k) + " moved sideways");
            if (!(s.y >= 0.0 && s.y <= 144.0) || s.y != 2.0 * int(s.y / 2.0))
                broken("column " + std::to_string(k) + " at y " + std::to_string(s.y));
            if (s.width != 32 || s.height != 32 || s.zOrder() != 2) broken("column sprite size or order");
            const uint8_t code = state_.columnLetter[k];
            if (code < 'A' || code > 'Z') broken("column " + std::to_string(k) + " without a letter");
            if (!letter->picture || letter->picture->name != QString(QChar(code)))
                broken("column " + std::to_string(k) + " shows another letter than its own");
        } else if (const auto* ball = dynamic_cast<const Ball*>(&s)) {
            if (letters != 9 || balls) broken("a ball without the nine columns before it");
            ++balls;
            if (!(s.x >= 0.0 && s.x <= 256.0) || s.x != int(s.x) || s.y != 66.0)
                broken("ball at x " + std::to_string(s.x));
            if (s.width != 33 || s.height != 32 || s.zOrder() != 3) broken("ball size or order");
            if (!ball->picture || ball->picture->name != "Tama") broken("ball picture");
        } else if (const auto* banner = dynamic_cast<const Banner*>(&s)) {
            ++banners;
            if (s.x != 144.0 || s.y != 49.0 || s.width != 0 || s.height != 0) broken("banner position or size");
            const QString name = banner->picture ? banner->picture->name : QString();
            if (name != "Title" && name != "New" && name != "End") broken("banner picture " + name.toStdString());
        } else {
            broken(std::string("a sprite of kind ") + spriteWord(s));
        }
    }
    if (letters != 0 && letters != 9) broken(std::to_string(letters) + " columns");
    if (banners > 1 || (banners && letters)) broken("a banner over the columns");

    // Nine different letters while the columns exist.
    if (letters == 9) {
        for (int a = 1; a <= 9; ++a)
            for (int b = a + 1; b <= 9; ++b)
                if (state_.columnLetter[a] == state_.columnLetter[b])
                    broken("columns " + std::to_string(a) + " and " + std::to_string(b) + " show the same letter");
    }
    for (int k = 1; k <= 9; ++k)
        if (state_.columnFalling[k] > 1 || state_.columnHit[k] > 1) broken("a column flag other than 0 or 1");

    // The draw list holds the children, sorted by ZOrder.
    const auto& draw = root->drawList();
    if (draw.size() != children.size()) broken("draw list and children differ in size");
    for (size_t i = 0; i < draw.size(); ++i) {
        if (i > 0 && draw[i - 1]->zOrder() > draw[i]->zOrder()) broken("draw list not sorted by ZOrder");
        if (std::none_of(children.begin(), children.end(), [&](const auto& c) { return c.get() == draw[i]; }))
            broken("draw list holds a sprite that is not a child");
    }

    // The game state.
    if (state_.score != expectedScore_)
        broken("Score " + std::to_string(state_.score) + ", expected " + std::to_string(expectedScore_));
    if (state_.typingArmed > 1 || state_.hittingArmed > 1 || state_.typingArmed + state_.hittingArmed > 1)
        broken("armed flags");
    if (window_.countdown(GameKind::Typing)->isEnabled() && !state_.typingArmed)
        broken("the typing countdown runs without a typing game");
    if (window_.countdown(GameKind::Hitting)->isEnabled() && !state_.hittingArmed)
        broken("the hitting countdown runs without a hitting game");
    if (window_.countdown(GameKind::Typing)->isEnabled() && window_.countdown(GameKind::Hitting)->isEnabled())
        broken("both countdowns run");
    if (state_.typingSecondsLeft < 0 || state_.typingSecondsLeft > 60 || state_.hittingSecondsLeft < 0 ||
        state_.hittingSecondsLeft > 60)
        broken("seconds left out of 0 to 60");
    if (state_.ballMovesRight > 1) broken("TamaToRight");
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
    if (type != state_.typingBest || hit != state_.hittingBest)
        fail("Best.dat holds " + std::to_string(type) + ", " + std::to_string(hit) + " after storing " +
             std::to_string(state_.typingBest) + ", " + std::to_string(state_.hittingBest));
}

void Soak::key(uint16_t code)
{
    // What the key should do, judged from the state before it.
    const bool armed = (state_.typingArmed == 1 && !window_.countdown(GameKind::Typing)->isEnabled()) ||
                       (state_.hittingArmed == 1 && !window_.countdown(GameKind::Hitting)->isEnabled());
    const bool starts = armed && code == 32;
    // Before Space nothing counts; a letter on show counts in the typing game unless it is
    // falling already; any other key costs a point while a game runs.
    if (!armed) {
        int column = 0;
        for (int c = 1; c <= 9 && !column; ++c)
            if (code == state_.columnLetter[c]) column = c;
        if (column)
            expectedScore_ += state_.columnFalling[column] == 1 ? 0 : state_.typingArmed;
        else
            expectedScore_ -= state_.typingArmed + state_.hittingArmed;
    }
    ++keys;
    application().guard([&] { window_.rules().judgeKey(code); });
    if (starts) {
        // Each game starts at 0 with nine standing letters.
        if (state_.score != 0) fail("a game started with the count " + std::to_string(state_.score));
        for (int k = 1; k <= 9; ++k)
            if (state_.columnFalling[k] || state_.columnHit[k])
                fail("a game started with column " + std::to_string(k) + " flagged");
    }
    check("key");
}

void Soak::frame()
{
    if (!window_.frameTimer()->isEnabled()) return;
    const bool ball = ballShown();
    ++frames;
    session_.gameClock += 17;  // about one frame's time, so the history's letter times grow
    window_.frameTimer()->trigger();
    // A letter the ball meets is flagged in that frame and replaced in the next one first, so
    // the flags set after a frame are that frame's hits.
    if (ball)
        for (int k = 1; k <= 9; ++k) expectedScore_ += state_.columnHit[k];
    check("frame");
    if (frames % 32 == 0) settle();
}

void Soak::tick(IntervalTimer* timer, const int32_t& secondsLeft)
{
    if (!timer->isEnabled()) return;
    const bool ends = secondsLeft == 0;
    const int32_t best = timer == window_.countdown(GameKind::Typing) ? state_.typingBest : state_.hittingBest;
    const int32_t count = state_.score;
    ++ticks;
    timer->trigger();
    if (ends) {
        expectedScore_ = 0;
        ++completed;
        finished_.push_back(
            {timer == window_.countdown(GameKind::Typing) ? GameKind::Typing : GameKind::Hitting, count, best});
        (timer == window_.countdown(GameKind::Typing) ? typingGames : hittingGames) += 1;
        const int32_t nowBest = timer == window_.countdown(GameKind::Typing) ? state_.typingBest : state_.hittingBest;
        if (nowBest != std::max(best, count)) fail("the best count did not take a better count");
    }
    checkRecordsFile();
    check("tick");
    settle();
}

void Soak::menu(QAction* item)
{
    const bool arming = item == window_.menu().armTypingGame || item == window_.menu().armHittingGame;
    const qsizetype errorsBefore = ui_.errors.size();
    ++menus;
    item->trigger();  // a disabled item does nothing, as a click on it
    if (item == window_.menu().titleScreen || (arming && item->isEnabled() && ui_.errors.size() == errorsBefore))
        expectedScore_ = 0;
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
    QAction* const items[] = {window_.menu().titleScreen,
                              window_.menu().armTypingGame,
                              window_.menu().armHittingGame,
                              window_.menu().resetTypingRecord,
                              window_.menu().resetHittingRecord,
                              window_.menu().soundEffects,
                              window_.menu().readme,
                              window_.menu().about};
    ui_.answer = chance(0.5);
    menu(items[below(int(std::size(items)))]);
}

void Soak::playOneGame()
{
    if (chance(0.3)) newClock();
    // Between games: now and then the title screen, a reset, the sound switch, a dialog.
    if (chance(0.3)) menu(window_.menu().titleScreen);
    if (window_.menu().resetTypingRecord->isEnabled() && chance(0.1)) {
        ui_.answer = chance(0.7);
        menu(chance(0.5) ? window_.menu().resetTypingRecord : window_.menu().resetHittingRecord);
    }
    if (chance(0.05)) menu(window_.menu().soundEffects);
    if (chance(0.02)) menu(chance(0.5) ? window_.menu().readme : window_.menu().about);

    const bool typing = chance(0.5);
    menu(typing ? window_.menu().armTypingGame : window_.menu().armHittingGame);
    IntervalTimer* timer = typing ? window_.countdown(GameKind::Typing) : window_.countdown(GameKind::Hitting);
    const int32_t& secondsLeft = typing ? state_.typingSecondsLeft : state_.hittingSecondsLeft;
    // Keys before Space, which do nothing.
    for (int n = below(4); n > 0; --n) key(randomKey());
    key(32);

    const long before = completed;
    const double keyPerFrame = 0.02 + 0.2 * std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    while (timer->isEnabled()) {
        for (int f = below(options_.maxFrames + 1); f > 0; --f) {
            while (chance(keyPerFrame)) key(randomKey());
            frame();
        }
        if (chance(0.004)) {
            interrupt();
            if (!timer->isEnabled()) break;  // another arming or the title screen ended this game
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
            const bool soundOn = window_.menu().soundEffects->isChecked();
            if (soundOn) menu(window_.menu().soundEffects);
            // The history's store of the game, on its own thread, is over before the heap is read.
            window_.historyWriter().waitUntilWritten();
            settle();
            const size_t heap = liveHeapBytes();
#ifdef VANTOREL_SOAK_ASAN
            if (options_.memoryProfile &&
                (completed == options_.games - options_.window || completed == options_.games)) {
                std::fprintf(stderr, "soak: heap profile after game %ld\n", completed);
                __sanitizer_print_memory_profile(90, 40);
            }
#endif
            if (soundOn) menu(window_.menu().soundEffects);
            heapAfterGame.resize(size_t(completed), heap);
            peakHeap = std::max(peakHeap, heap);
            if (heapLog_) {
                std::fprintf(heapLog_, "%ld %llu %zu %zu %d\n", completed, static_cast<unsigned long long>(frames),
                             heap, residentBytes(), window_.soundDevice().isStarted() ? 1 : 0);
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
    checkHistory();
}

void Soak::checkHistory()
{
    window_.historyWriter().waitUntilWritten();
    if (!window_.historyWriter().lastStatus().ok)
        fail("History.sqlite not written: " + window_.historyWriter().lastStatus().message.toStdString());
    const HistoryRead read = HistoryStore(kHistoryFile).read();
    if (!read.status.ok || !read.status.message.isEmpty())
        fail("History.sqlite not read: " + read.status.message.toStdString());
    if (read.games.size() != finished_.size())
        fail("History.sqlite holds " + std::to_string(read.games.size()) + " games after " +
             std::to_string(finished_.size()) + " finished");
    for (size_t i = 0; i < finished_.size(); ++i) {
        const GameRecord& record = read.games[i];
        const Finished& seen = finished_[i];
        const std::string which = "stored game " + std::to_string(i + 1) + ": ";
        if (record.game != seen.game || record.count != seen.count || record.bestBefore != seen.bestBefore ||
            record.newBest != (seen.count > seen.bestBefore))
            fail(which + "another result than the game's");
        // Each point is a typed (typing game) or scored (hitting game) letter, less the wrong keys.
        int32_t stood = 0, points = 0, wrong = 0;
        for (const LetterFigures& f : record.letters) {
            stood += f.stood;
            points += record.game == GameKind::Typing ? f.typed : f.scored;
            if (f.typed > f.stood || f.dropped > f.stood || f.scored > f.dropped) fail(which + "letter figures");
            if (f.meanTypeMs.has_value() != (f.typed > 0) || (f.meanTypeMs && *f.meanTypeMs < 0))
                fail(which + "a mean time without a typed letter, or below 0");
        }
        for (const auto& [code, times] : record.wrongKeys) wrong += times;
        if (stood < 9) fail(which + "fewer letters stood than columns");
        if (points - wrong != record.count) fail(which + "the figures do not add up to the count");
    }
}

}  // namespace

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
    writeBestRecords(kBestRecordsFile, GameKind::Typing, typeBest, hitBest);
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
    HeadlessSession session;

    int status = 0;
    {
        ProgramSession program;
        MainWindow& form = program.window();
        form.show();
        QCoreApplication::processEvents();
        Soak soak(form, session, options);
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
                        start, heap.size() - size_t(window), last, heap.size(), growth, window, windowPeak,
                        earlierPeak);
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
    return status;
}
