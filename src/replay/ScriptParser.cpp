// The driver's script parser: splits lines, checks every argument, reports the first bad line.
#include "replay/ScriptParser.h"

#include "replay/FaultInjectingFileSystem.h"
#include "replay/PcKeyboard.h"

#include <cerrno>
#include <string_view>

namespace vantorel {
namespace {

struct ParseError {
    std::string message;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A decimal number from lo to hi, digits only.
int64_t decimal(std::string_view word, int64_t lo, int64_t hi, const char* what)
{
    if (word.empty() || word.size() > 12)
        throw ParseError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
    int64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            throw ParseError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi)
        throw ParseError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
    return value;
}

int fixedDigits(std::string_view s, size_t at, size_t count, int hi, const char* what)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (s[i] - '0');
    if (value > hi) throw ParseError{std::string("clock: ") + what + " out of range"};
    return value;
}

int64_t clockValue(std::string_view s)
{
    // HH:MM:SS.mmm exactly.
    static constexpr std::string_view shape = "00:00:00.000";
    bool good = s.size() == shape.size();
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
    if (word.front() == '/') throw ParseError{"file names are relative to the current folder"};
    size_t start = 0;
    while (start <= word.size()) {
        size_t end = word.find('/', start);
        if (end == std::string_view::npos) end = word.size();
        if (word.substr(start, end - start) == "..") throw ParseError{"file names may not leave the current folder"};
        start = end + 1;
    }
    return std::string(word);
}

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
constexpr ErrnoName errnoNames[] = {
    {"EPERM", EPERM},   {"ENOENT", ENOENT}, {"EIO", EIO},       {"EBADF", EBADF},   {"EACCES", EACCES},
    {"EEXIST", EEXIST}, {"EISDIR", EISDIR}, {"EMFILE", EMFILE}, {"ENOSPC", ENOSPC}, {"EROFS", EROFS},
    {"EDQUOT", EDQUOT}, {"EINVAL", EINVAL}, {"ENOTDIR", ENOTDIR}, {"ENOLCK", ENOLCK},
};

int errnoValue(std::string_view word)
{
    for (const auto& e : errnoNames)
        if (word == e.name) return e.value;
    return static_cast<int>(decimal(word, 1, 4095, "errno"));
}

void expectArgs(const std::vector<std::string_view>& w, size_t lo, size_t hi, const char* usage)
{
    if (w.size() - 1 < lo || w.size() - 1 > hi) throw ParseError{std::string("usage: ") + usage};
}

// The rest of the line after the command word and one separating blank, kept as it is.
std::string_view restAfterCommand(std::string_view line, std::string_view command)
{
    std::string_view rest = line.substr(command.size());
    if (!rest.empty()) rest.remove_prefix(1);
    return rest;
}

ScriptCommand parseLine(std::string_view raw)
{
    const std::string_view line = trimmed(raw);
    const auto w = words(line);
    const std::string_view name = w.front();
    ScriptCommand c;

    auto count = [&](ScriptCommandKind kind, const char* usage) {
        expectArgs(w, 0, 1, usage);
        c.kind = kind;
        c.value = w.size() == 2 ? decimal(w[1], 0, 100000000, "count") : 1;
    };

    if (name == "clock") {
        expectArgs(w, 1, 1, "clock HH:MM:SS.mmm");
        c.kind = ScriptCommandKind::Clock;
        c.value = clockValue(w[1]);
    } else if (name == "menu") {
        expectArgs(w, 1, 1, "menu NAME");
        c.kind = ScriptCommandKind::Menu;
        c.text = std::string(w[1]);
        bool known = false;
        for (const auto& item : scriptMenuNames()) known = known || item == c.text;
        if (!known) {
            std::string all;
            for (const auto& item : scriptMenuNames()) all += (all.empty() ? "" : ", ") + item;
            throw ParseError{"no menu item " + c.text + " (one of " + all + ")"};
        }
    } else if (name == "answer") {
        expectArgs(w, 1, 1, "answer yes|no");
        c.kind = ScriptCommandKind::Answer;
        if (w[1] == "yes") c.yes = true;
        else if (w[1] == "no") c.yes = false;
        else throw ParseError{"usage: answer yes|no"};
    } else if (name == "key") {
        expectArgs(w, 1, 1, "key CODE");
        c.kind = ScriptCommandKind::Key;
        const auto code = static_cast<uint16_t>(decimal(w[1], 0, 65535, "key code"));
        if (!pcKeyWithCode(code)) throw ParseError{"key code " + std::to_string(code) + ": no key of the keyboard has it"};
        c.keys.push_back(code);
    } else if (name == "press" || name == "release" || name == "repeat") {
        const bool repeat = name == "repeat";
        expectArgs(w, 1, repeat ? 2 : 1, repeat ? "repeat NAME [N]" : name == "press" ? "press NAME" : "release NAME");
        c.kind = repeat ? ScriptCommandKind::Repeat : name == "press" ? ScriptCommandKind::Press : ScriptCommandKind::Release;
        const PcKey* key = pcKeyNamed(w[1]);
        if (!key) throw ParseError{"no key named " + std::string(w[1]) + " (A-Z, 0-9, Space, Shift, Ctrl, Alt, Esc, Enter, ...)"};
        c.text = key->name;
        if (repeat) c.value = w.size() == 3 ? decimal(w[2], 1, 1000, "count") : 1;
    } else if (name == "layout") {
        expectArgs(w, 1, 1, "layout us|ru");
        c.kind = ScriptCommandKind::Layout;
        KeyboardLayout layout;
        if (!keyboardLayoutNamed(w[1], layout)) throw ParseError{"usage: layout us|ru"};
        c.text = std::string(w[1]);
    } else if (name == "focus") {
        expectArgs(w, 1, 1, "focus away|back");
        c.kind = ScriptCommandKind::Focus;
        if (w[1] != "away" && w[1] != "back") throw ParseError{"usage: focus away|back"};
        c.text = std::string(w[1]);
    } else if (name == "type") {
        c.kind = ScriptCommandKind::Type;
        // The text is everything after "type " up to the last non-blank; each blank is Space.
        const std::string_view text = restAfterCommand(line, name);
        if (text.empty()) throw ParseError{"usage: type TEXT"};
        for (char ch : text) {
            if (ch >= 'a' && ch <= 'z') c.keys.push_back(static_cast<uint16_t>(ch - 'a' + 'A'));
            else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') c.keys.push_back(static_cast<uint16_t>(ch));
            else throw ParseError{"type takes letters, digits and spaces only (use key CODE for other keys)"};
        }
    } else if (name == "frame") {
        count(ScriptCommandKind::Frame, "frame [N]");
    } else if (name == "tick1") {
        count(ScriptCommandKind::Tick1, "tick1 [N]");
    } else if (name == "tick2") {
        count(ScriptCommandKind::Tick2, "tick2 [N]");
    } else if (name == "dump") {
        expectArgs(w, 0, 0, "dump");
        c.kind = ScriptCommandKind::Dump;
    } else if (name == "list") {
        expectArgs(w, 0, 0, "list");
        c.kind = ScriptCommandKind::List;
    } else if (name == "start") {
        expectArgs(w, 0, 0, "start");
        c.kind = ScriptCommandKind::Start;
    } else if (name == "shot") {
        expectArgs(w, 1, 1, "shot FILE");
        c.kind = ScriptCommandKind::Shot;
        c.text = std::string(w[1]);
    } else if (name == "echo") {
        c.kind = ScriptCommandKind::Echo;
        c.text = std::string(restAfterCommand(line, name));
    } else if (name == "write") {
        if (w.size() < 2) throw ParseError{"usage: write FILE [HEX ...]"};
        c.kind = ScriptCommandKind::Write;
        c.text = fixturePath(w[1]);
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i].size() % 2 != 0) throw ParseError{"write: each hex word needs an even number of digits"};
            for (size_t j = 0; j < w[i].size(); j += 2) {
                const int hi = hexDigit(w[i][j]), lo = hexDigit(w[i][j + 1]);
                if (hi < 0 || lo < 0) throw ParseError{"write: bytes are hex digits"};
                c.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
            }
        }
    } else if (name == "remove" || name == "mkdir" || name == "hexdump") {
        expectArgs(w, 1, 1, name == "mkdir" ? "mkdir DIR" : name == "remove" ? "remove FILE" : "hexdump FILE");
        c.kind = name == "remove" ? ScriptCommandKind::Remove
               : name == "mkdir"  ? ScriptCommandKind::Mkdir
                                  : ScriptCommandKind::Hexdump;
        c.text = fixturePath(w[1]);
    } else if (name == "chmod") {
        expectArgs(w, 2, 2, "chmod MODE FILE");
        c.kind = ScriptCommandKind::Chmod;
        int64_t mode = 0;
        if (w[1].empty() || w[1].size() > 4) throw ParseError{"chmod: MODE is octal, 0 to 7777"};
        for (char ch : w[1]) {
            if (ch < '0' || ch > '7') throw ParseError{"chmod: MODE is octal, 0 to 7777"};
            mode = mode * 8 + (ch - '0');
        }
        c.value = mode;
        c.text = fixturePath(w[2]);
    } else if (name == "fault") {
        if (w.size() < 2) throw ParseError{"usage: fault STEP ERRNO [NTH] | fault shortwrite [NTH] | fault off"};
        c.kind = ScriptCommandKind::Fault;
        c.text = std::string(w[1]);
        if (c.text == "off") {
            expectArgs(w, 1, 1, "fault off");
            return c;
        }
        FileStep step;
        if (!fileStepFromName(c.text, step)) {
            throw ParseError{"fault: no step " + c.text +
                             " (open, create, read, write, shortwrite, fsync, rename, close, unlink, lock, truncate)"};
        }
        if (step == FileStep::ShortWrite) {
            expectArgs(w, 1, 2, "fault shortwrite [NTH]");
            if (w.size() == 3) c.nth = static_cast<int>(decimal(w[2], 1, 1000, "NTH"));
        } else {
            expectArgs(w, 2, 3, "fault STEP ERRNO [NTH]");
            c.value = errnoValue(w[2]);
            if (w.size() == 4) c.nth = static_cast<int>(decimal(w[3], 1, 1000, "NTH"));
        }
    } else {
        throw ParseError{"unknown command " + std::string(name)};
    }
    return c;
}

} // namespace

const std::vector<std::string>& scriptMenuNames()
{
    static const std::vector<std::string> names = {"T1", "U1", "I1", "A1", "I2", "OptionSound", "ReadmeR1", "About1"};
    return names;
}

bool isFixtureCommand(ScriptCommandKind kind)
{
    switch (kind) {
    case ScriptCommandKind::Write:
    case ScriptCommandKind::Remove:
    case ScriptCommandKind::Mkdir:
    case ScriptCommandKind::Chmod:
    case ScriptCommandKind::Hexdump:
    case ScriptCommandKind::List:
    case ScriptCommandKind::Echo:
        return true;
    default:
        return false;
    }
}

ScriptParseResult parseScript(const char* data, size_t size)
{
    ScriptParseResult result;
    const std::string_view all(data, size);
    int lineNumber = 0;
    int startLine = 0;
    int firstProgramLine = 0;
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

} // namespace vantorel
