// SPDX-License-Identifier: GPL-3.0-or-later
// X11 probe for the measurement scripts: first painted frame, presents, key-to-present latency.
//
// It watches a program's window from outside through the X Damage extension (every picture a
// program shows reaches the X server as a drawing into its window) and types through XTest, so
// it measures Vantorel and Tux Typing the same way, without any help from either.
//
//   xprobe startup [--region R] [--timeout S] -- COMMAND [ARG...]
//       Starts COMMAND, prints "first_frame_ms T pid P window W": the time from just before the
//       start to the first drawing after which region R of the program's window holds more
//       than one colour (a cleared window does not count), and "first_frame_clock_ns T", that
//       moment on CLOCK_MONOTONIC (to match with perf record -k CLOCK_MONOTONIC). Then it waits
//       for the program to end (stop it by its pid) and prints "exit_status N".
//       --snapshot FILE writes the window as it was then (PPM), to check what was counted.
//   xprobe presents --window W --seconds S [--region R]
//       Counts drawings that touch region R for S seconds; prints the count, the rate and the
//       percentiles of the intervals between them.
//   xprobe latency --window W --samples N [--seconds S] [--region R] [--keys LETTERS]
//                  [--settle MS] [--avoid-ticks] [--verify changed|fall] [--raw FILE]
//       Waits until region R has been still for MS milliseconds (default 150), presses and
//       releases a key (a random one of LETTERS, default A-Z, none tried twice until the picture
//       has changed), and times from the release to the next drawing into R. A key that changes
//       nothing within 100 ms is not counted. Repeats
//       until N samples are taken or S seconds have passed; prints the percentiles and appends
//       each sample (ms) to FILE.
//       Each sample is checked against the picture of R just before the key: with "changed"
//       (the default) the drawing must have changed a pixel; with "fall" exactly one letter
//       column (a ninth of the region's width: 32 pixels at factor 1) must have changed, and
//       only by moving its picture straight down (a letter that starts to fall), so a letter
//       appearing at the top, a repaint that changes nothing or a change elsewhere is rejected
//       and counted, never timed. --avoid-ticks keeps the release
//       clear of a once-a-second drawing above R (a countdown that repaints the whole window):
//       it releases only between 150 and 780 ms after the last such drawing.
//   xprobe usage --pid P [--pid P...] --seconds S [--threads]
//       CPU time and context switches of each process over S seconds, in percent of one core
//       and per second. Threads are read every 20 ms, so the time of a thread that ends
//       meanwhile (a sound mixer that stops while idle) still counts. --threads adds a line for
//       each thread.
//   xprobe type --window W --seconds S [--rate PER_S] [--keys LETTERS] [--raw FILE]
//       Taps random keys of LETTERS at the given rate (default 4 a second) for S seconds. --raw
//       writes the moment each release reached the X server (CLOCK_MONOTONIC, ns), one a line.
//   xprobe key --window W KEYSYM...
//       Focuses W and taps each key; "Alt+g" holds Alt around g.
//
// Regions: "all" (the default), or "bottom:WxH", the WxH block at the window's bottom left
// (Vantorel's 288 x 98 playfield is "bottom:288x98").

#include "latency_check.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using xprobe::notTheKeysChange;
using xprobe::Picture;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "xprobe: %s\n", message.c_str());
    std::exit(1);
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct Region {
    bool all = true;
    int width = 0, height = 0;  // the block at the bottom left
};

Region parseRegion(const std::string& text)
{
    Region region;
    if (text == "all") return region;
    int w = 0, h = 0;
    if (std::sscanf(text.c_str(), "bottom:%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
        fail("bad region \"" + text + "\" (all, or bottom:WxH)");
    region.all = false;
    region.width = w;
    region.height = h;
    return region;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

class Probe {
public:
    Probe()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) fail("cannot open the display (is DISPLAY set?)");
        XSetErrorHandler(ignoreErrors);
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) fail("the X server has no Damage extension");
        int major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &error, &error, &major, &minor)) fail("the X server has no XTEST extension");
        root_ = DefaultRootWindow(display_);
    }
    ~Probe() { XCloseDisplay(display_); }

    Display* display() const { return display_; }
    Window root() const { return root_; }

    void watchNewWindows() { XSelectInput(display_, root_, SubstructureNotifyMask); }

    void track(Window window)
    {
        if (damages_.count(window)) return;
        damages_[window] = XDamageCreate(display_, window, XDamageReportRawRectangles);
        XSync(display_, False);
    }

    // The region of the window, in window coordinates; empty when the window has gone.
    std::optional<Box> box(Window window, const Region& region)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
        if (region.all) return Box{0, 0, attributes.width, attributes.height};
        const int w = std::min(region.width, attributes.width);
        const int h = std::min(region.height, attributes.height);
        return Box{0, attributes.height - h, w, h};
    }

    // A window of a program has a class (WM_CLASS); the frame a window manager puts around it
    // has none.
    bool hasClass(Window window)
    {
        XClassHint hint{};
        if (!XGetClassHint(display_, window, &hint)) return false;
        XFree(hint.res_name);
        XFree(hint.res_class);
        return true;
    }

    bool mapped(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    }

    // More than one colour in the box of the window.
    bool painted(Window window, const Box& box)
    {
        if (box.width <= 0 || box.height <= 0) return false;
        XImage* image = XGetImage(display_, window, box.x, box.y, box.width, box.height, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long first = XGetPixel(image, 0, 0);
        bool varied = false;
        for (int y = 0; y < box.height && !varied; ++y)
            for (int x = 0; x < box.width; ++x)
                if (XGetPixel(image, x, y) != first) {
                    varied = true;
                    break;
                }
        XDestroyImage(image);
        return varied;
    }

    // Waits up to timeoutNs for the next event; false on time-out.
    bool nextEvent(XEvent& event, int64_t timeoutNs)
    {
        const int64_t until = nowNs() + timeoutNs;
        while (!XPending(display_)) {
            const int64_t left = until - nowNs();
            if (left <= 0) return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            const int ms = static_cast<int>(std::max<int64_t>(1, (left + 999'999) / 1'000'000));
            if (::poll(&fd, 1, ms) < 0 && errno != EINTR) fail("poll failed");
        }
        XNextEvent(display_, &event);
        return true;
    }

    // The whole window as a binary PPM.
    bool writePpm(Window window, const std::string& path)
    {
        const std::optional<Box> whole = box(window, Region{});
        if (!whole) return false;
        XImage* image = XGetImage(display_, window, 0, 0, whole->width, whole->height, AllPlanes, ZPixmap);
        if (!image) return false;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            std::fprintf(file, "P6\n%d %d\n255\n", whole->width, whole->height);
            for (int y = 0; y < whole->height; ++y)
                for (int x = 0; x < whole->width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                                  static_cast<unsigned char>(pixel >> 8),
                                                  static_cast<unsigned char>(pixel)};
                    std::fwrite(rgb, 1, 3, file);
                }
            std::fclose(file);
        }
        XDestroyImage(image);
        return file != nullptr;
    }

    bool isDamage(const XEvent& event) const { return event.type == damageEvent_ + XDamageNotify; }

    static bool touches(const XDamageNotifyEvent& damage, const Box& box)
    {
        const XRectangle& a = damage.area;
        return a.x < box.x + box.width && box.x < a.x + a.width && a.y < box.y + box.height && box.y < a.y + a.height;
    }

    void focus(Window window)
    {
        XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }

    void keyEvent(KeySym keysym, bool down)
    {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0) fail("no key for keysym " + std::to_string(keysym));
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        XFlush(display_);
    }

private:
    Display* display_ = nullptr;
    Window root_ = 0;
    int damageEvent_ = 0;
    std::map<Window, Damage> damages_;
};

void printPercentiles(const char* label, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%s_count 0\n", label);
        return;
    }
    std::sort(values.begin(), values.end());
    auto at = [&](double fraction) {
        // Nearest rank.
        const size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
        return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
    };
    std::printf("%s_count %zu\n%s_p50_ms %.2f\n%s_p99_ms %.2f\n%s_max_ms %.2f\n", label, values.size(), label, at(0.50),
                label, at(0.99), label, values.back());
}

struct Options {
    Region region;
    Window window = 0;
    double seconds = 10;
    double timeout = 20;
    int samples = 100;
    int settleMs = 150;
    std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string snapshot;
    std::string raw;
    double rate = 4;
    bool avoidTicks = false;
    std::string verify = "changed";
    std::vector<pid_t> pids;
    bool threads = false;
    std::vector<std::string> rest;
};

Options parseOptions(int argc, char** argv, int first)
{
    Options options;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--region")
            options.region = parseRegion(value());
        else if (arg == "--window")
            options.window = std::strtoul(value().c_str(), nullptr, 0);
        else if (arg == "--seconds")
            options.seconds = std::atof(value().c_str());
        else if (arg == "--timeout")
            options.timeout = std::atof(value().c_str());
        else if (arg == "--samples")
            options.samples = std::atoi(value().c_str());
        else if (arg == "--settle")
            options.settleMs = std::atoi(value().c_str());
        else if (arg == "--keys")
            options.keys = value();
        else if (arg == "--raw")
            options.raw = value();
        else if (arg == "--rate")
            options.rate = std::atof(value().c_str());
        else if (arg == "--snapshot")
            options.snapshot = value();
        else if (arg == "--avoid-ticks")
            options.avoidTicks = true;
        else if (arg == "--verify")
            options.verify = value();
        else if (arg == "--pid")
            options.pids.push_back(static_cast<pid_t>(std::atoi(value().c_str())));
        else if (arg == "--threads")
            options.threads = true;
        else if (arg == "--") {
            for (++i; i < argc; ++i) options.rest.emplace_back(argv[i]);
        } else
            options.rest.push_back(arg);
    }
    return options;
}

int startup(const Options& options)
{
    if (options.rest.empty()) fail("startup needs a command after --");
    Probe probe;
    probe.watchNewWindows();
    XSync(probe.display(), False);

    const int64_t started = nowNs();
    const pid_t child = ::fork();
    if (child < 0) fail("fork failed");
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : options.rest) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::setpgid(0, 0);
        ::execvp(args[0], args.data());
        std::perror("xprobe: exec");
        ::_exit(127);
    }

    // Top-level windows of any client: this display runs only the program under test (and maybe
    // a window manager, whose frames are told apart by their lack of a class).
    std::set<Window> windows;
    const int64_t until = started + static_cast<int64_t>(options.timeout * 1e9);
    XEvent event;
    while (nowNs() < until) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) fail("the program ended before it painted a frame");
        if (!probe.nextEvent(event, 50'000'000)) continue;
        const int64_t when = nowNs();
        Window candidate = 0;
        if (event.type == CreateNotify && event.xcreatewindow.parent == probe.root()) {
            windows.insert(event.xcreatewindow.window);
            probe.track(event.xcreatewindow.window);
        } else if (event.type == MapNotify && windows.count(event.xmap.window)) {
            candidate = event.xmap.window;
        } else if (probe.isDamage(event)) {
            candidate = reinterpret_cast<XDamageNotifyEvent&>(event).drawable;
        }
        if (!candidate || !probe.mapped(candidate) || !probe.hasClass(candidate)) continue;
        const std::optional<Box> box = probe.box(candidate, options.region);
        // Tiny helper windows (input-method, clipboard) are not the program's window.
        if (box && box->width >= 32 && box->height >= 32 && probe.painted(candidate, *box)) {
            std::printf("first_frame_ms %.2f pid %d window 0x%lx\nfirst_frame_clock_ns %lld\n",
                        static_cast<double>(when - started) / 1e6, child, candidate, static_cast<long long>(when));
            std::fflush(stdout);
            if (!options.snapshot.empty() && !probe.writePpm(candidate, options.snapshot))
                fail("cannot write " + options.snapshot);
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::printf("exit_status %d\n", code);
            return 0;
        }
    }
    ::kill(-child, SIGTERM);
    fail("no painted frame within the time-out");
}

int presents(const Options& options)
{
    if (!options.window) fail("presents needs --window");
    Probe probe;
    probe.track(options.window);
    const std::optional<Box> box = probe.box(options.window, options.region);
    if (!box) fail("no such window");

    std::vector<double> intervals;
    int64_t last = 0;
    long count = 0;
    const int64_t started = nowNs();
    const int64_t until = started + static_cast<int64_t>(options.seconds * 1e9);
    XEvent event;
    int64_t frameStart = 0;
    while (nowNs() < until) {
        if (!probe.nextEvent(event, until - nowNs())) break;
        if (!probe.isDamage(event)) continue;
        const auto& damage = reinterpret_cast<XDamageNotifyEvent&>(event);
        if (!Probe::touches(damage, *box)) continue;
        const int64_t when = nowNs();
        // One picture may arrive as several rectangles in one burst: count a burst once.
        if (frameStart && when - frameStart < 2'000'000) continue;
        frameStart = when;
        ++count;
        if (last) intervals.push_back(static_cast<double>(when - last) / 1e6);
        last = when;
    }
    const double elapsed = static_cast<double>(nowNs() - started) / 1e9;
    std::printf("presents %ld\nseconds %.3f\npresents_per_s %.2f\n", count, elapsed,
                static_cast<double>(count) / elapsed);
    printPercentiles("interval", intervals);
    return 0;
}

std::optional<Picture> grab(Display* display, Window window, const Box& box)
{
    XImage* image = XGetImage(display, window, box.x, box.y, box.width, box.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Picture picture{box.width, box.height, {}};
    picture.pixels.reserve(static_cast<size_t>(box.width) * box.height);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) picture.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

int latency(const Options& options)
{
    if (!options.window) fail("latency needs --window");
    if (options.verify != "changed" && options.verify != "fall") fail("--verify takes changed or fall");
    Probe probe;
    probe.track(options.window);
    const std::optional<Box> box = probe.box(options.window, options.region);
    if (!box) fail("no such window");
    // The strip above the region: the countdown's whole-window repaint shows there first.
    const Box strip{box->x, std::max(0, box->y - 32), box->width, std::min(32, box->y)};
    probe.focus(options.window);

    std::mt19937 random(static_cast<unsigned>(nowNs()));
    std::vector<double> samples;
    std::map<std::string, long> rejected;
    long tries = 0, misses = 0;
    int64_t lastTick = 0;  // last drawing into the strip
    XEvent event;
    const int64_t settleNs = static_cast<int64_t>(options.settleMs) * 1'000'000;
    const int64_t deadline = nowNs() + static_cast<int64_t>(options.seconds * 1e9);
    FILE* raw = options.raw.empty() ? nullptr : std::fopen(options.raw.c_str(), "a");
    if (!options.raw.empty() && !raw) fail("cannot write " + options.raw);

    // Notes a drawing into the strip; true when the event is a drawing into the region.
    auto inRegion = [&](const XEvent& e) {
        if (!probe.isDamage(e)) return false;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(e);
        if (strip.height > 0 && Probe::touches(damage, strip)) lastTick = nowNs();
        return Probe::touches(damage, *box);
    };
    // Drains events for `ns`; true when none of them touched the region.
    auto still = [&](int64_t ns) {
        bool quiet = true;
        const int64_t until = nowNs() + ns;
        while (nowNs() < until) {
            if (!probe.nextEvent(event, until - nowNs())) break;
            if (inRegion(event)) quiet = false;
        }
        return quiet;
    };
    // Between ticks, far enough from both that neither the release nor its 100 ms of waiting
    // for the picture meets one; a strip that has not been drawn for 1.2 s has no ticks.
    auto clearOfTicks = [&] {
        if (!options.avoidTicks || !lastTick) return true;
        const int64_t since = nowNs() - lastTick;
        return since > 1'200'000'000 || (since >= 150'000'000 && since <= 780'000'000);
    };

    bool settled = false;
    std::string untried;
    while (static_cast<int>(samples.size()) < options.samples && nowNs() < deadline) {
        // After a change (a letter falling, a letter refilled) wait until the picture is still.
        if (!settled && !still(settleNs)) continue;
        settled = true;
        if (!clearOfTicks()) {
            if (!still(10'000'000)) settled = false;
            continue;
        }
        const std::optional<Picture> before = grab(probe.display(), options.window, *box);
        if (!before) fail("the window has gone");
        // Letters that changed nothing are not tried again until the picture has changed.
        if (untried.empty()) untried = options.keys;
        const size_t pick = random() % untried.size();
        const char letter = untried[pick];
        const KeySym keysym = XStringToKeysym(std::string(1, static_cast<char>(std::tolower(letter))).c_str());
        probe.keyEvent(keysym, true);
        // The press itself changes nothing; a drawing now would spoil the sample.
        if (!still(10'000'000) || !clearOfTicks()) {
            probe.keyEvent(keysym, false);
            settled = false;
            continue;
        }
        ++tries;
        probe.keyEvent(keysym, false);
        const int64_t released = nowNs();
        const int64_t until = released + 100'000'000;
        bool drawn = false;
        while (nowNs() < until) {
            if (!probe.nextEvent(event, until - nowNs())) break;
            if (!inRegion(event)) continue;
            const double ms = static_cast<double>(nowNs() - released) / 1e6;
            drawn = true;
            settled = false;
            const std::optional<Picture> after = grab(probe.display(), options.window, *box);
            if (!after) fail("the window has gone");
            if (const char* why = notTheKeysChange(*before, *after, options.verify)) {
                ++rejected[why];
                break;
            }
            samples.push_back(ms);
            if (raw) std::fprintf(raw, "%.3f\n", ms);
            break;
        }
        if (drawn) {
            untried.clear();
        } else {
            ++misses;
            untried.erase(pick, 1);
        }
    }
    if (raw) std::fclose(raw);
    long rejectedAll = 0;
    for (const auto& [why, count] : rejected) rejectedAll += count;
    std::printf("keys_released %ld\nkeys_without_change %ld\nsamples_rejected %ld\n", tries, misses, rejectedAll);
    for (const auto& [why, count] : rejected) std::printf("rejected_%s %ld\n", why.c_str(), count);
    printPercentiles("latency", samples);
    return 0;
}

// ---- usage ----------------------------------------------------------------------------------

struct ThreadTotals {
    std::string name;
    int64_t firstNs = -1, lastNs = 0;  // run time
    long firstSwitches = -1, lastSwitches = 0;
};

// Run time (ns), context switches (voluntary and not) and name of one thread; false when it has
// gone.
bool readThread(pid_t pid, const std::string& tid, int64_t& ns, long& switches, std::string& name)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task/" + tid;
    FILE* file = std::fopen((dir + "/schedstat").c_str(), "r");
    if (!file) return false;
    long long run = 0;
    const bool ok = std::fscanf(file, "%lld", &run) == 1;
    std::fclose(file);
    if (!ok || !(file = std::fopen((dir + "/status").c_str(), "r"))) return false;
    char line[256];
    long voluntary = 0, involuntary = 0;
    while (std::fgets(line, sizeof line, file)) {
        char text[64];
        if (std::sscanf(line, "Name: %63s", text) == 1) name = text;
        std::sscanf(line, "voluntary_ctxt_switches: %ld", &voluntary);
        std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &involuntary);
    }
    std::fclose(file);
    ns = run;
    switches = voluntary + involuntary;
    return true;
}

std::vector<std::string> threadIds(pid_t pid)
{
    std::vector<std::string> ids;
    if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ids.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return ids;
}

int usage(const Options& options)
{
    if (options.pids.empty()) fail("usage needs --pid");
    std::vector<std::map<std::string, ThreadTotals>> totals(options.pids.size());
    long polls = 0;
    auto poll = [&] {
        for (size_t i = 0; i < options.pids.size(); ++i)
            for (const std::string& tid : threadIds(options.pids[i])) {
                int64_t ns = 0;
                long switches = 0;
                std::string name;
                if (!readThread(options.pids[i], tid, ns, switches, name)) continue;
                ThreadTotals& t = totals[i][tid];
                if (t.firstNs < 0) {
                    // A thread first seen after the first poll started since: it counts from 0.
                    t.firstNs = polls > 0 ? 0 : ns;
                    t.firstSwitches = polls > 0 ? 0 : switches;
                }
                t.name = name;
                t.lastNs = ns;
                t.lastSwitches = switches;
            }
        ++polls;
    };
    const int64_t started = nowNs();
    poll();
    const int64_t until = started + static_cast<int64_t>(options.seconds * 1e9);
    while (nowNs() < until) {
        ::usleep(static_cast<useconds_t>(std::min<int64_t>(20'000, std::max<int64_t>(1, (until - nowNs()) / 1000))));
        poll();
    }
    const double seconds = static_cast<double>(nowNs() - started) / 1e9;
    for (size_t i = 0; i < options.pids.size(); ++i) {
        int64_t ns = 0;
        long switches = 0;
        for (const auto& [tid, t] : totals[i]) {
            ns += t.lastNs - t.firstNs;
            switches += t.lastSwitches - t.firstSwitches;
        }
        std::printf("pid %d cpu_percent %.3f switches_per_s %.1f threads %zu\n", options.pids[i],
                    100.0 * static_cast<double>(ns) / 1e9 / seconds, static_cast<double>(switches) / seconds,
                    totals[i].size());
        if (options.threads)
            for (const auto& [tid, t] : totals[i])
                std::printf("  thread %s %s cpu_percent %.3f switches_per_s %.1f\n", tid.c_str(), t.name.c_str(),
                            100.0 * static_cast<double>(t.lastNs - t.firstNs) / 1e9 / seconds,
                            static_cast<double>(t.lastSwitches - t.firstSwitches) / seconds);
    }
    return 0;
}

int type(const Options& options)
{
    if (!options.window) fail("type needs --window");
    if (options.rate <= 0) fail("--rate must be positive");
    Probe probe;
    probe.focus(options.window);
    std::mt19937 random(static_cast<unsigned>(nowNs()));
    const auto period = static_cast<int64_t>(1e9 / options.rate);
    FILE* raw = options.raw.empty() ? nullptr : std::fopen(options.raw.c_str(), "w");
    if (!options.raw.empty() && !raw) fail("cannot write " + options.raw);
    const int64_t started = nowNs();
    long taps = 0;
    for (int64_t next = started; next < started + static_cast<int64_t>(options.seconds * 1e9); next += period) {
        while (nowNs() < next) ::usleep(static_cast<useconds_t>(std::max<int64_t>(1, (next - nowNs()) / 1000)));
        const char letter = options.keys[random() % options.keys.size()];
        const KeySym keysym = XStringToKeysym(std::string(1, static_cast<char>(std::tolower(letter))).c_str());
        probe.keyEvent(keysym, true);
        ::usleep(std::min<int64_t>(40'000, period / 2000));
        probe.keyEvent(keysym, false);
        if (raw) {
            // The round trip: the server has taken the release when it answers.
            XSync(probe.display(), False);
            std::fprintf(raw, "%lld\n", static_cast<long long>(nowNs()));
        }
        ++taps;
    }
    if (raw) std::fclose(raw);
    std::printf("keys_tapped %ld\n", taps);
    return 0;
}

int key(const Options& options)
{
    if (!options.window) fail("key needs --window");
    Probe probe;
    probe.focus(options.window);
    for (const std::string& name : options.rest) {
        std::string keyName = name;
        bool alt = false;
        if (keyName.rfind("Alt+", 0) == 0) {
            alt = true;
            keyName = keyName.substr(4);
        }
        const KeySym keysym = XStringToKeysym(keyName.c_str());
        if (keysym == NoSymbol) fail("unknown key \"" + keyName + "\"");
        if (alt) probe.keyEvent(XK_Alt_L, true);
        probe.keyEvent(keysym, true);
        ::usleep(30'000);
        probe.keyEvent(keysym, false);
        if (alt) probe.keyEvent(XK_Alt_L, false);
        ::usleep(120'000);
    }
    XSync(probe.display(), False);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xprobe startup|presents|latency|type|key|usage [options] (see the source)\n");
        return 2;
    }
    const std::string command = argv[1];
    const Options options = parseOptions(argc, argv, 2);
    if (command == "startup") return startup(options);
    if (command == "presents") return presents(options);
    if (command == "latency") return latency(options);
    if (command == "key") return key(options);
    if (command == "type") return type(options);
    if (command == "usage") return usage(options);
    fail("unknown command \"" + command + "\"");
}
