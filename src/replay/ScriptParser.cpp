// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's script parser: splits lines, checks every argument, reports the first bad line.
#include "replay/ScriptParser.h"

#include "replay/FaultInjectingFileSystem.h"
#include "replay/PcKeyboard.h"

#include <cerrno>
#include <string_view>

namespace vantorel {
namespace {

// Thrown by the helpers and parseLine, and caught in parseScript, which adds the line number; the
// message itself therefore carries none. It does not derive from std::exception, so a handler for
// that type would not catch it.
struct ParseError {
    std::string message;
};

// Only space and tab separate words. Line ends are taken off by parseScript before a line gets
// here.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same characters, which is empty when the input holds nothing but blanks.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into `s`, so they are valid only as long as the text behind it. No word is
// ever empty, which lets callers such as fixturePath use front() without a check.
std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        // After trailing blanks `i` has reached the end without passing a word; the test keeps an
        // empty one from being added.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A decimal number from lo to hi, digits only.
int64_t decimal(std::string_view word, int64_t lo, int64_t hi, const char* what)
{
    // The length limit comes before the arithmetic: twelve digits are at most 999999999999, far
    // inside int64_t, so the sum below cannot overflow. Leading zeros count towards the twelve.
    if (word.empty() || word.size() > 12)
        throw ParseError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi)};
    int64_t value = 0;
    for (char c : word) {
        // A sign is refused here as well, so a negative number never reaches the range check.
        if (c < '0' || c > '9')
            throw ParseError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                             std::to_string(hi)};
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi)
        throw ParseError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi)};
    return value;
}

// Reads `count` digits from position `at`. The caller must have checked that they exist and are
// digits, as clockValue does with its shape, so only the upper limit remains to be tested.
int fixedDigits(std::string_view s, size_t at, size_t count, int hi, const char* what)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (s[i] - '0');
    if (value > hi) throw ParseError{std::string("clock: ") + what + " out of range"};
    return value;
}

// Milliseconds since midnight, from 0 to 86399999. For 01:02:03.004 the hours and minutes make 62
// minutes, with the seconds 3723 seconds, and the result is 3723004.
int64_t clockValue(std::string_view s)
{
    // HH:MM:SS.mmm exactly.
    static constexpr std::string_view shape = "00:00:00.000";
    bool good = s.size() == shape.size();
    // A '0' in the shape stands for any digit, and every other character must be the same in both.
    // The size was compared first, so both indexes stay in range.
    for (size_t i = 0; good && i < s.size(); ++i)
        good = shape[i] == '0' ? (s[i] >= '0' && s[i] <= '9') : s[i] == shape[i];
    if (!good) throw ParseError{"clock must be HH:MM:SS.mmm"};
    const int h = fixedDigits(s, 0, 2, 23, "hours");
    const int m = fixedDigits(s, 3, 2, 59, "minutes");
    const int sec = fixedDigits(s, 6, 2, 59, "seconds");
    const int ms = fixedDigits(s, 9, 3, 999, "milliseconds");
    return ((int64_t(h) * 60 + m) * 60 + sec) * 1000 + ms;
}

// A fixture path: relative to the current folder, never leaving it.
std::string fixturePath(std::string_view word)
{
    // front() needs a non-empty word, which words() guarantees.
    if (word.front() == '/') throw ParseError{"file names are relative to the current folder"};
    size_t start = 0;
    // Walks the components between slashes. The test is <= so that the last one is looked at too;
    // after it `start` is size + 1 and the loop ends. For "a/" the empty part behind the slash is
    // also visited, harmlessly.
    while (start <= word.size()) {
        size_t end = word.find('/', start);
        if (end == std::string_view::npos) end = word.size();
        // Only a component that is exactly ".." is refused, wherever it stands; names such as
        // "a..b" or "..." pass.
        if (word.substr(start, end - start) == "..") throw ParseError{"file names may not leave the current folder"};
        start = end + 1;
    }
    return std::string(word);
}

// The value of one hex digit in either case, or -1 for any other character, which the caller has
// to test for.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct ErrnoName {
    const char* name;
    int value;
};
// The numbers come from <cerrno>, so a script that uses the names means the same error on
// platforms that number them differently.
constexpr ErrnoName errnoNames[] = {
    {"EPERM", EPERM},   {"ENOENT", ENOENT}, {"EIO", EIO},         {"EBADF", EBADF},   {"EACCES", EACCES},
    {"EEXIST", EEXIST}, {"EISDIR", EISDIR}, {"EMFILE", EMFILE},   {"ENOSPC", ENOSPC}, {"EROFS", EROFS},
    {"EDQUOT", EDQUOT}, {"EINVAL", EINVAL}, {"ENOTDIR", ENOTDIR}, {"ENOLCK", ENOLCK},
};

// Names are matched first, in capitals only. Anything else is read as a number, so an unknown name
// is reported as "errno must be a number from 1 to 4095".
int errnoValue(std::string_view word)
{
    for (const auto& e : errnoNames)
        if (word == e.name) return e.value;
    return static_cast<int>(decimal(word, 1, 4095, "errno"));
}

// `w` includes the command word, hence the size minus one. It must not be empty, or the unsigned
// subtraction would wrap round; parseLine always passes at least the command.
void expectArgs(const std::vector<std::string_view>& w, size_t lo, size_t hi, const char* usage)
{
    if (w.size() - 1 < lo || w.size() - 1 > hi) throw ParseError{std::string("usage: ") + usage};
}

// The rest of the line after the command word and one separating blank, kept as it is.
std::string_view restAfterCommand(std::string_view line, std::string_view command)
{
    // Relies on the line beginning with the command, which holds because parseLine trims it and
    // takes its first word as the name.
    std::string_view rest = line.substr(command.size());
    // Only one blank is dropped. With two blanks between them, "type  A" leaves " A", which
    // presses Space and then A.
    if (!rest.empty()) rest.remove_prefix(1);
    return rest;
}

// The script language, one row a command: the parser takes the words and usages from here, and
// the driver's help lists the commands from here (a row without a synopsis is listed with the
// row before it).
enum class Group { Program, Files, Fault };
struct CommandEntry {
    const char* word;
    ScriptCommandKind kind;
    Group group;
    const char* usage;     // what a line with the wrong arguments is told
    const char* synopsis;  // the help's left column
    const char* help;      // the help's right column, its later lines indented to it
};

constexpr CommandEntry commandTable[] = {
    {"clock", ScriptCommandKind::Clock, Group::Program, "clock HH:MM:SS.mmm", "clock HH:MM:SS.mmm",
     "UTC time of day the letter choice reseeds from (default 00:00:00.000);\n"
     "                       a game that ends is recorded at this time of 2000-01-01, in UTC+9"},
    {"wait", ScriptCommandKind::Wait, Group::Program, "wait MS", "wait MS",
     "moves the game clock on by MS milliseconds: the history times each letter\n"
     "                       from standing to its key by it (no timer fires; it starts at 0)"},
    {"menu", ScriptCommandKind::Menu, Group::Program, "menu NAME", "menu NAME",
     "chooses T1, U1, I1, A1, I2, P1, R1, OptionSound, ReadmeR1 or About1 (a\n"
     "                       disabled item does nothing; P1 arms the practice game, R1 opens\n"
     "                       the results window)"},
    {"answer", ScriptCommandKind::Answer, Group::Program, "answer yes|no", "answer yes|no",
     "how confirmation boxes are answered from now on (default no)"},
    {"key", ScriptCommandKind::Key, Group::Program, "key CODE", "key CODE",
     "presses and releases the key whose game key code on a US layout is\n"
     "                       CODE (decimal: letters 65-90, digits 48-57, Space 32, Enter 13, Shift 16,\n"
     "                       Ctrl 17, Alt 18, Esc 27, ...; the left one of a pair)"},
    {"type", ScriptCommandKind::Type, Group::Program, "type TEXT", "type TEXT",
     "presses and releases one key per character: a letter or digit names its\n"
     "                       key, a blank is Space; trailing blanks are dropped"},
    {"press", ScriptCommandKind::Press, Group::Program, "press NAME", "press NAME",
     "presses a key (not one down already) and holds it down; NAME is its name\n"
     "                       on a US keyboard (case does not matter): A-Z, 0-9, Space, Enter, Esc,\n"
     "                       Tab, Backspace, Shift, RShift, Ctrl, RCtrl, Alt, RAlt, Super, Menu,\n"
     "                       CapsLock, Left, Up, Right, Down, Home, End, PageUp, PageDown, Insert,\n"
     "                       Delete, F1-F12, Minus, Equal, BracketLeft, BracketRight, Semicolon,\n"
     "                       Apostrophe, Grave, Backslash, Comma, Period, Slash, NumLock, ScrollLock,\n"
     "                       Print, Pause"},
    {"release", ScriptCommandKind::Release, Group::Program, "release NAME", "release NAME",
     "releases a key (also one that is not down: a release whose press went\n"
     "                       elsewhere)"},
    {"repeat", ScriptCommandKind::Repeat, Group::Program, "repeat NAME [N]", "repeat NAME [N]",
     "N auto-repeats of a key held down (each a release and a press marked as\n"
     "                       auto-repeat, as X sends them); the key must be down"},
    {"layout", ScriptCommandKind::Layout, Group::Program, "layout us|ru", "layout us|ru",
     "the layout whose symbols the keys type from now on (default us): on ru the\n"
     "                       letter keys type Cyrillic letters, the key named A types \"ф\""},
    {"focus", ScriptCommandKind::Focus, Group::Program, "focus away|back", "focus away|back",
     "another window takes the keyboard from the main window / gives it back"},
    {"zoom", ScriptCommandKind::Zoom, Group::Program, "zoom 1|2|3|4", "zoom N",
     "chooses 設定 > 画面の大きさ > N倍 (a factor whose window does not fit the screen\n"
     "                       is disabled and ignores it), then prints `window` and the window's size"},
    {"fullscreen", ScriptCommandKind::FullScreen, Group::Program, "fullscreen on|off", "fullscreen on|off",
     "switches 全画面表示 on or off as F11 does (nothing when it is so already), then\n"
     "                       prints `window` and the window's size"},
    {"frame", ScriptCommandKind::Frame, Group::Program, "frame [N]", "frame [N]",
     "N passes of the frame timer (DXTimer1 in `dump`; each runs only while it\n"
     "                       is enabled)"},
    {"tick1", ScriptCommandKind::Tick1, Group::Program, "tick1 [N]", "tick1 [N], tick2 [N]",
     "N ticks of the typing / hitting game's one-second countdown (Timer1 /\n"
     "                       Timer2 in `dump`; each runs only while that countdown is enabled)"},
    {"tick2", ScriptCommandKind::Tick2, Group::Program, "tick2 [N]", nullptr, nullptr},
    {"dump", ScriptCommandKind::Dump, Group::Program, "dump", "dump",
     "prints `state` and the game state as a JSON object"},
    {"prompt", ScriptCommandKind::Prompt, Group::Program, "prompt", "prompt",
     "prints `prompt` and the words of the prompt above the playfield (label1),\n"
     "                       or `prompt hidden`"},
    {"shot", ScriptCommandKind::Shot, Group::Program, "shot FILE", "shot FILE",
     "writes the last presented playfield (288 x 98) as a PNG file"},
    {"history", ScriptCommandKind::History, Group::Program, "history", "history",
     "prints `history` and one game of \"History.sqlite\" as a JSON object a line,\n"
     "                       oldest first (`history error TEXT` when it cannot be read, `history note\n"
     "                       TEXT` when a damaged file was set aside)"},
    {"write", ScriptCommandKind::Write, Group::Files, "write FILE [HEX ...]", "write FILE [HEX...]",
     "makes FILE with these bytes (hex, blanks between bytes allowed)"},
    {"remove", ScriptCommandKind::Remove, Group::Files, "remove FILE", "remove FILE",
     "removes a file or an empty folder (nothing if it is missing)"},
    {"mkdir", ScriptCommandKind::Mkdir, Group::Files, "mkdir DIR", "mkdir DIR", "makes a folder"},
    {"chmod", ScriptCommandKind::Chmod, Group::Files, "chmod MODE FILE", "chmod MODE FILE",
     "sets the permission bits (octal)"},
    {"hexdump", ScriptCommandKind::Hexdump, Group::Files, "hexdump FILE", "hexdump FILE",
     "prints `file FILE` and its bytes (hex, 4 bytes a group), or `empty`,\n"
     "                       `missing`, `folder`"},
    {"list", ScriptCommandKind::List, Group::Files, "list", "list",
     "prints `files` and the current folder's entries, sorted (folders end in /)"},
    {"echo", ScriptCommandKind::Echo, Group::Files, "echo TEXT", "echo TEXT",
     "prints `# TEXT`, a marker in the output"},
    {"start", ScriptCommandKind::Start, Group::Files, "start", "start",
     "starts the program here, so the files that start-up reads (\"Readme.txt\")\n"
     "                       can be made first; only file commands may come before it. Without it the\n"
     "                       program starts before the first command."},
    {"language", ScriptCommandKind::Language, Group::Files, "language CODE|desktop", "language CODE|desktop",
     "the language the program speaks: ja (the default, whatever the desktop's),\n"
     "                       en, or desktop: chosen from the locale as the game chooses it. Prints\n"
     "                       `language CODE` with the language spoken. Once, before the program\n"
     "                       starts (before `start`, or before the first command that needs it)."},
    {"fault", ScriptCommandKind::Fault, Group::Fault, "fault STEP ERRNO [NTH] | fault shortwrite [NTH] | fault off",
     "fault STEP ERRNO [NTH]",
     "makes the NTH (default 1st) call of a file step from now on fail with\n"
     "                       ERRNO (a number or EACCES, EIO, ENOSPC, EROFS, EPERM, ENOENT, EISDIR,\n"
     "                       EDQUOT, ...). STEP: open, create, read, write, fsync, rename, close, unlink,\n"
     "                       lock (flock), truncate (ftruncate), link; write counts pwrite too\n"
     "  fault shortwrite [NTH]  makes the NTH write write one byte less than asked\n"
     "  fault off            disarms the fault\n"
     "                       A fault counts the calls of every file routine of the program (\"Best.dat\",\n"
     "                       \"Readme.txt\", the placement store's INI file at the close) and stays armed\n"
     "                       until it fires; the file commands above never go through it."},
};

// The row for a command word, or nullptr. Case matters, so "Wait" is not a command.
const CommandEntry* commandNamed(std::string_view word)
{
    for (const CommandEntry& entry : commandTable)
        if (word == entry.word) return &entry;
    return nullptr;
}

ScriptCommand parseLine(std::string_view raw)
{
    const std::string_view line = trimmed(raw);
    const auto w = words(line);
    const std::string_view name = w.front();
    const CommandEntry* const entry = commandNamed(name);
    if (!entry) throw ParseError{"unknown command " + std::string(name)};
    const char* const usage = entry->usage;
    ScriptCommand c;
    c.kind = entry->kind;

    auto count = [&] {
        expectArgs(w, 0, 1, usage);
        c.value = w.size() == 2 ? decimal(w[1], 0, 100000000, "count") : 1;
    };

    switch (entry->kind) {
    case ScriptCommandKind::Clock:
        expectArgs(w, 1, 1, usage);
        c.value = clockValue(w[1]);
        break;
    case ScriptCommandKind::Wait:
        expectArgs(w, 1, 1, usage);
        c.value = decimal(w[1], 0, 86400000, "MS");
        break;
    case ScriptCommandKind::Menu: {
        expectArgs(w, 1, 1, usage);
        c.text = std::string(w[1]);
        bool known = false;
        for (const auto& item : scriptMenuNames()) known = known || item == c.text;
        if (!known) {
            std::string all;
            for (const auto& item : scriptMenuNames()) all += (all.empty() ? "" : ", ") + item;
            throw ParseError{"no menu item " + c.text + " (one of " + all + ")"};
        }
        break;
    }
    case ScriptCommandKind::Answer:
        expectArgs(w, 1, 1, usage);
        if (w[1] == "yes")
            c.yes = true;
        else if (w[1] == "no")
            c.yes = false;
        else
            throw ParseError{std::string("usage: ") + usage};
        break;
    case ScriptCommandKind::Key: {
        expectArgs(w, 1, 1, usage);
        const auto code = static_cast<uint16_t>(decimal(w[1], 0, 65535, "key code"));
        if (!pcKeyWithCode(code))
            throw ParseError{"key code " + std::to_string(code) + ": no key of the keyboard has it"};
        c.keys.push_back(code);
        break;
    }
    case ScriptCommandKind::Press:
    case ScriptCommandKind::Release:
    case ScriptCommandKind::Repeat: {
        const bool repeat = entry->kind == ScriptCommandKind::Repeat;
        expectArgs(w, 1, repeat ? 2 : 1, usage);
        const PcKey* key = pcKeyNamed(w[1]);
        if (!key)
            throw ParseError{"no key named " + std::string(w[1]) +
                             " (A-Z, 0-9, Space, Shift, Ctrl, Alt, Esc, Enter, ...)"};
        c.text = key->name;
        if (repeat) c.value = w.size() == 3 ? decimal(w[2], 1, 1000, "count") : 1;
        break;
    }
    case ScriptCommandKind::Layout: {
        expectArgs(w, 1, 1, usage);
        KeyboardLayout layout;
        if (!keyboardLayoutNamed(w[1], layout)) throw ParseError{std::string("usage: ") + usage};
        c.text = std::string(w[1]);
        break;
    }
    case ScriptCommandKind::Focus:
        expectArgs(w, 1, 1, usage);
        if (w[1] != "away" && w[1] != "back") throw ParseError{std::string("usage: ") + usage};
        c.text = std::string(w[1]);
        break;
    case ScriptCommandKind::Zoom:
        expectArgs(w, 1, 1, usage);
        c.value = decimal(w[1], 1, 4, "factor");
        break;
    case ScriptCommandKind::FullScreen:
        expectArgs(w, 1, 1, usage);
        if (w[1] != "on" && w[1] != "off") throw ParseError{std::string("usage: ") + usage};
        c.yes = w[1] == "on";
        break;
    case ScriptCommandKind::Type: {
        // The text is everything after "type " up to the last non-blank; each blank is Space.
        const std::string_view text = restAfterCommand(line, name);
        if (text.empty()) throw ParseError{std::string("usage: ") + usage};
        for (char ch : text) {
            if (ch >= 'a' && ch <= 'z')
                c.keys.push_back(static_cast<uint16_t>(ch - 'a' + 'A'));
            else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ')
                c.keys.push_back(static_cast<uint16_t>(ch));
            else
                throw ParseError{"type takes letters, digits and spaces only (use key CODE for other keys)"};
        }
        break;
    }
    case ScriptCommandKind::Frame:
    case ScriptCommandKind::Tick1:
    case ScriptCommandKind::Tick2: count(); break;
    case ScriptCommandKind::Dump:
    case ScriptCommandKind::Prompt:
    case ScriptCommandKind::History:
    case ScriptCommandKind::List:
    case ScriptCommandKind::Start: expectArgs(w, 0, 0, usage); break;
    case ScriptCommandKind::Shot:
        expectArgs(w, 1, 1, usage);
        c.text = std::string(w[1]);
        break;
    case ScriptCommandKind::Language: {
        expectArgs(w, 1, 1, usage);
        const std::string_view code = w[1];
        bool good = code.size() >= 2 && code.size() <= 8;
        for (char ch : code) good = good && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_');
        if (!good) throw ParseError{std::string("usage: ") + usage};
        c.text = std::string(code);
        break;
    }
    case ScriptCommandKind::Echo: c.text = std::string(restAfterCommand(line, name)); break;
    case ScriptCommandKind::Write:
        if (w.size() < 2) throw ParseError{std::string("usage: ") + usage};
        c.text = fixturePath(w[1]);
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i].size() % 2 != 0) throw ParseError{"write: each hex word needs an even number of digits"};
            for (size_t j = 0; j < w[i].size(); j += 2) {
                const int hi = hexDigit(w[i][j]), lo = hexDigit(w[i][j + 1]);
                if (hi < 0 || lo < 0) throw ParseError{"write: bytes are hex digits"};
                c.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
            }
        }
        break;
    case ScriptCommandKind::Remove:
    case ScriptCommandKind::Mkdir:
    case ScriptCommandKind::Hexdump:
        expectArgs(w, 1, 1, usage);
        c.text = fixturePath(w[1]);
        break;
    case ScriptCommandKind::Chmod: {
        expectArgs(w, 2, 2, usage);
        int64_t mode = 0;
        if (w[1].empty() || w[1].size() > 4) throw ParseError{"chmod: MODE is octal, 0 to 7777"};
        for (char ch : w[1]) {
            if (ch < '0' || ch > '7') throw ParseError{"chmod: MODE is octal, 0 to 7777"};
            mode = mode * 8 + (ch - '0');
        }
        c.value = mode;
        c.text = fixturePath(w[2]);
        break;
    }
    case ScriptCommandKind::Fault: {
        if (w.size() < 2) throw ParseError{std::string("usage: ") + usage};
        c.text = std::string(w[1]);
        if (c.text == "off") {
            expectArgs(w, 1, 1, "fault off");
            break;
        }
        FileStep step;
        if (!fileStepFromName(c.text, step)) {
            throw ParseError{
                "fault: no step " + c.text +
                " (open, create, read, write, shortwrite, fsync, rename, close, unlink, lock, truncate, link)"};
        }
        if (step == FileStep::ShortWrite) {
            expectArgs(w, 1, 2, "fault shortwrite [NTH]");
            if (w.size() == 3) c.nth = static_cast<int>(decimal(w[2], 1, 1000, "NTH"));
        } else {
            expectArgs(w, 2, 3, "fault STEP ERRNO [NTH]");
            c.value = errnoValue(w[2]);
            if (w.size() == 4) c.nth = static_cast<int>(decimal(w[3], 1, 1000, "NTH"));
        }
        break;
    }
    }
    return c;
}

}  // namespace

// Builds the help from commandTable alone, so a new row shows up in it without a change here.
std::string scriptCommandHelp()
{
    std::string help;
    // Begins as the group of the first row, so no heading is put before the first section.
    Group group = Group::Program;
    for (const CommandEntry& entry : commandTable) {
        // Skipped before anything else is read from the row, because a row without a synopsis has
        // a null help text too.
        if (!entry.synopsis) continue;
        if (entry.group != group) {
            help +=
                entry.group == Group::Files
                    ? "\nFile commands, for setting up the current folder (names relative to it, never leaving it):\n"
                    : "\n";
            group = entry.group;
        }
        std::string left = entry.synopsis;
        // Pads the left column to 21 characters, which with the two leading blanks puts the help
        // at column 23, where its continuation lines are indented to. A synopsis of 21 or more,
        // such as "fault STEP ERRNO [NTH]" with 22, gets two blanks instead.
        left += left.size() < 21 ? std::string(21 - left.size(), ' ') : std::string(2, ' ');
        help += "  " + left + entry.help + "\n";
    }
    return help;
}

const std::vector<std::string>& scriptMenuNames()
{
    static const std::vector<std::string> names = {"T1", "U1", "I1",          "A1",       "I2",
                                                   "P1", "R1", "OptionSound", "ReadmeR1", "About1"};
    return names;
}

// Whether a command may stand before "start" in a script. This list is separate from the Files
// group of the table, which also holds start itself; a new file command has to be added in both
// places.
bool isFixtureCommand(ScriptCommandKind kind)
{
    switch (kind) {
    case ScriptCommandKind::Write:
    case ScriptCommandKind::Remove:
    case ScriptCommandKind::Mkdir:
    case ScriptCommandKind::Chmod:
    case ScriptCommandKind::Hexdump:
    case ScriptCommandKind::List:
    case ScriptCommandKind::Echo: return true;
    // Fault ends up here, so a fault given before "start" counts as a command that needs the
    // program.
    default: return false;
    }
}

ScriptParseResult parseScript(const char* data, size_t size)
{
    ScriptParseResult result;
    const std::string_view all(data, size);
    int lineNumber = 0;
    int startLine = 0;
    int firstProgramLine = 0;
    int languageLine = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            if (line.find('\0') != std::string_view::npos) throw ParseError{"NUL byte in the line"};
            const std::string_view body = trimmed(line);
            if (body.empty() || body.front() == '#') continue;
            ScriptCommand command = parseLine(line);
            command.line = lineNumber;
            if (command.kind == ScriptCommandKind::Start) {
                if (startLine) throw ParseError{"start given twice (first on line " + std::to_string(startLine) + ")"};
                if (firstProgramLine)
                    throw ParseError{"start must come before line " + std::to_string(firstProgramLine) +
                                     ", the first command that needs the program"};
                startLine = lineNumber;
            } else if (command.kind == ScriptCommandKind::Language) {
                // The language is chosen as the program starts.
                if (languageLine)
                    throw ParseError{"language given twice (first on line " + std::to_string(languageLine) + ")"};
                if (startLine)
                    throw ParseError{"language must come before start (line " + std::to_string(startLine) + ")"};
                if (firstProgramLine)
                    throw ParseError{"language must come before line " + std::to_string(firstProgramLine) +
                                     ", the first command that needs the program"};
                languageLine = lineNumber;
            } else if (!isFixtureCommand(command.kind) && !firstProgramLine) {
                firstProgramLine = lineNumber;
            }
            result.commands.push_back(std::move(command));
        } catch (const ParseError& error) {
            result.commands.clear();
            result.errorLine = lineNumber;
            result.error = error.message;
            return result;
        }
    }
    return result;
}

}  // namespace vantorel
