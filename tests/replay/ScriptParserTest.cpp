// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's script parser: what each command accepts, and the line number of the first bad line.
#include "replay/ScriptParser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace vantorel;

namespace {
// Passes the length along with the pointer, so NUL bytes inside a script reach the parser instead
// of ending it.
ScriptParseResult parse(const std::string& script) { return parseScript(script.data(), script.size()); }
}  // namespace

// Blank lines, comments and CR LF line ends are skipped; every command keeps its own line number.
TEST(ScriptParser, SkipsBlankAndCommentLinesAndKeepsLineNumbers)
{
    const auto r = parse("# a comment\r\n\r\n   \t\nmenu U1\r\n  # indented comment\n  key 32  \ndump");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].kind, ScriptCommandKind::Menu);
    EXPECT_EQ(r.commands[0].text, "U1");
    EXPECT_EQ(r.commands[0].line, 4);
    EXPECT_EQ(r.commands[1].kind, ScriptCommandKind::Key);
    EXPECT_EQ(r.commands[1].keys, std::vector<uint16_t>{32});
    EXPECT_EQ(r.commands[1].line, 6);
    EXPECT_EQ(r.commands[2].kind, ScriptCommandKind::Dump);
    EXPECT_EQ(r.commands[2].line, 7);
}

// The values the commands carry, one row per form.
TEST(ScriptParser, ParsesEachCommandsArguments)
{
    // What value holds depends on the kind: milliseconds for clock and wait, a repeat count, a
    // file mode or an errno. Commands without a number leave it 0.
    struct Row {
        const char* line;
        ScriptCommandKind kind;
        int64_t value;
        std::string text;
    };
    // A clock time becomes milliseconds since midnight: 12:34:56.789 gives 45296789. A count left
    // out is 1, while a written 0 stays 0. The mode is read as octal, so 0444 equals the C++
    // literal beside it. Key names match in any case and come back in the keyboard's spelling, as
    // "a" becomes "A". For echo just one blank after the word is dropped, so the second one stays
    // in the text.
    const Row rows[] = {
        {"clock 00:00:00.000", ScriptCommandKind::Clock, 0, ""},
        {"clock 12:34:56.789", ScriptCommandKind::Clock, ((12 * 60 + 34) * 60 + 56) * 1000 + 789, ""},
        {"clock 23:59:59.999", ScriptCommandKind::Clock, 86399999, ""},
        {"wait 0", ScriptCommandKind::Wait, 0, ""},
        {"wait 86400000", ScriptCommandKind::Wait, 86400000, ""},
        {"history", ScriptCommandKind::History, 0, ""},
        {"menu R1", ScriptCommandKind::Menu, 0, "R1"},
        {"frame", ScriptCommandKind::Frame, 1, ""},
        {"frame 0", ScriptCommandKind::Frame, 0, ""},
        {"frame 257", ScriptCommandKind::Frame, 257, ""},
        {"tick1", ScriptCommandKind::Tick1, 1, ""},
        {"tick2 61", ScriptCommandKind::Tick2, 61, ""},
        {"menu OptionSound", ScriptCommandKind::Menu, 0, "OptionSound"},
        {"shot out/first.png", ScriptCommandKind::Shot, 0, "out/first.png"},
        {"echo  two  blanks kept ", ScriptCommandKind::Echo, 0, " two  blanks kept"},
        {"remove Best.dat", ScriptCommandKind::Remove, 0, "Best.dat"},
        {"mkdir sub/Best.dat", ScriptCommandKind::Mkdir, 0, "sub/Best.dat"},
        {"chmod 0444 Best.dat", ScriptCommandKind::Chmod, 0444, "Best.dat"},
        {"hexdump Best.dat", ScriptCommandKind::Hexdump, 0, "Best.dat"},
        {"fault write ENOSPC", ScriptCommandKind::Fault, ENOSPC, "write"},
        {"fault rename 5 2", ScriptCommandKind::Fault, 5, "rename"},
        {"fault off", ScriptCommandKind::Fault, 0, "off"},
        {"list", ScriptCommandKind::List, 0, ""},
        {"start", ScriptCommandKind::Start, 0, ""},
        {"press shift", ScriptCommandKind::Press, 0, "Shift"},
        {"release a", ScriptCommandKind::Release, 0, "A"},
        {"repeat PAGEUP 12", ScriptCommandKind::Repeat, 12, "PageUp"},
        {"repeat Esc", ScriptCommandKind::Repeat, 1, "Esc"},
        {"layout ru", ScriptCommandKind::Layout, 0, "ru"},
        {"focus away", ScriptCommandKind::Focus, 0, "away"},
    };
    for (const auto& row : rows) {
        const auto r = parse(row.line);
        // These two ASSERTs guard the indexing below: a failed parse returns no commands, and
        // commands[0] would then read past the end.
        ASSERT_TRUE(r.ok()) << row.line << ": " << r.error;
        ASSERT_EQ(r.commands.size(), 1u) << row.line;
        EXPECT_EQ(r.commands[0].kind, row.kind) << row.line;
        EXPECT_EQ(r.commands[0].value, row.value) << row.line;
        EXPECT_EQ(r.commands[0].text, row.text) << row.line;
    }
    // The optional last number picks which call of the step fails. For shortwrite there is no
    // errno to give, so its first number is already that count.
    EXPECT_EQ(parse("fault rename 5 2").commands[0].nth, 2);
    EXPECT_EQ(parse("fault shortwrite 2").commands[0].nth, 2);
    EXPECT_TRUE(parse("answer yes").commands[0].yes);
    EXPECT_FALSE(parse("answer no").commands[0].yes);
}

// `type` makes one key per character: letters upper-cased, digits as themselves, a blank as 32;
// the blanks inside the text count, the trailing ones do not.
TEST(ScriptParser, TypeMakesOneKeyPerCharacter)
{
    // One blank after the word is the separator and makes no key. The rest gives a 65, Z 90, blank
    // 32, 9 57, two blanks 32 32 and q 81; the two blanks at the end are dropped.
    const auto r = parse("type aZ 9  q  ");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.commands[0].keys, (std::vector<uint16_t>{65, 90, 32, 57, 32, 32, 81}));
    // The first blank separates, so the second one is typed as 32 before the A.
    EXPECT_EQ(parse("type  A").commands[0].keys, (std::vector<uint16_t>{32, 65}));
}

// `write` takes its bytes as hex words; no bytes makes an empty file.
TEST(ScriptParser, WriteTakesHexBytes)
{
    // Hex words may differ in length as long as each has whole bytes: 4, 2 and 2 bytes join into
    // 8, in the order written and in either letter case.
    EXPECT_EQ(parse("write Best.dat 28000000 1E00 0000").commands[0].bytes,
              (std::vector<uint8_t>{0x28, 0, 0, 0, 0x1e, 0, 0, 0}));
    // A path with no bytes is accepted, unlike a bare write, which the table of bad lines rejects.
    const auto empty = parse("write Readme.txt");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.commands[0].bytes.empty());
}

// A bad line stops the parse: nothing is returned but its line number and what is wrong.
TEST(ScriptParser, ReportsTheFirstBadLine)
{
    // The text is only a fragment that the message must contain, so the wording around it may
    // change without breaking a row.
    struct Row {
        const char* script;
        int line;
        const char* says;
    };
    const Row rows[] = {
        {"dump\nfrobnicate\nkey x", 2, "unknown command"},
        {"menu X9", 1, "no menu item X9"},
        {"menu", 1, "usage: menu NAME"},
        {"menu U1 U1", 1, "usage"},
        {"key 65536", 1, "key code"},
        {"key -1", 1, "key code"},
        {"key 6a", 1, "key code"},
        {"key 255", 1, "no key of the keyboard"},
        {"press Hyper", 1, "no key named Hyper"},
        {"press", 1, "usage: press NAME"},
        {"release A B", 1, "usage: release NAME"},
        {"repeat A 0", 1, "count"},
        {"layout fr", 1, "layout us|ru"},
        {"focus left", 1, "focus away|back"},
        {"frame -3", 1, "count"},
        {"frame 1 2", 1, "usage"},
        {"tick1 x", 1, "count"},
        {"clock 24:00:00.000", 1, "hours"},
        {"clock 00:60:00.000", 1, "minutes"},
        {"clock 0:00:00.000", 1, "HH:MM:SS.mmm"},
        {"clock 00:00:00", 1, "HH:MM:SS.mmm"},
        {"wait", 1, "usage: wait MS"},
        {"wait 86400001", 1, "MS must be a number from 0 to 86400000"},
        {"wait -5", 1, "MS"},
        {"history all", 1, "usage: history"},
        {"answer maybe", 1, "answer yes|no"},
        {"type", 1, "usage: type"},
        {"type a-b", 1, "letters, digits and spaces"},
        {"dump now", 1, "usage: dump"},
        {"write", 1, "usage: write"},
        {"write Best.dat 123", 1, "even number"},
        {"write Best.dat zz", 1, "hex"},
        {"write /etc/passwd 00", 1, "relative"},
        {"remove ../Best.dat", 1, "leave"},
        {"hexdump a/../../b", 1, "leave"},
        {"chmod 0999 Best.dat", 1, "octal"},
        {"chmod 0444", 1, "usage"},
        {"fault", 1, "usage: fault"},
        {"fault explode 5", 1, "no step explode"},
        {"fault write", 1, "usage: fault STEP ERRNO"},
        {"fault write EWHAT", 1, "errno"},
        {"fault write 5 0", 1, "NTH"},
        {"fault off now", 1, "usage: fault off"},
        {"dump\nstart", 2, "start must come before line 1"},
        {"write a 00\nstart\nstart", 3, "start given twice"},
    };
    for (const auto& row : rows) {
        const auto r = parse(row.script);
        EXPECT_FALSE(r.ok()) << row.script;
        EXPECT_EQ(r.errorLine, row.line) << row.script;
        EXPECT_NE(r.error.find(row.says), std::string::npos) << row.script << " -> " << r.error;
        // Good lines before the bad one are dropped too, such as the dump in the first row, so a
        // script never runs halfway up to its error.
        EXPECT_TRUE(r.commands.empty()) << row.script;
    }
    // An octal escape takes at most three digits, so this is a NUL followed by the character 2.
    // The length 13 must be given: 5 for the first line, then 5, the NUL, the 2 and the newline.
    // Without it the string would end at the NUL and the script would read as a valid key 3.
    const std::string withNul("dump\nkey 3\0002\n", 13);
    const auto r = parse(withNul);
    EXPECT_EQ(r.errorLine, 2);
    EXPECT_NE(r.error.find("NUL"), std::string::npos);
}

// Only file commands may come before `start`; after it anything goes.
TEST(ScriptParser, FileCommandsMayComeBeforeStart)
{
    // The echo shows that printing is allowed before start as well, and the last write that file
    // commands still work after it. All ten lines become commands, start included.
    const auto r = parse(
        "echo set up\nwrite Readme.txt 41\nmkdir d\nchmod 0755 d\nlist\nhexdump d\nremove x\nstart\nmenu U1\nwrite y 00");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.commands.size(), 10u);
}

// Any bytes at all give a result without reading past the end (the fuzz target's property,
// spot-checked here on a few nasty inputs).
TEST(ScriptParser, OddInputsGiveAResult)
{
    // The key number is too large for 64 bits, and the clock has the right shape but every field
    // except the milliseconds is out of range. The NUL string is built by count, since a literal
    // would give an empty one.
    const std::string inputs[] = {"",
                                  "\n",
                                  "\r",
                                  "#",
                                  "type \xff",
                                  "write a \xc3\xa9",
                                  std::string(1, '\0'),
                                  std::string(5000, 'a'),
                                  "key 99999999999999999999",
                                  "clock 99:99:99.999"};
    for (const auto& input : inputs) {
        const auto r = parseScript(input.data(), input.size());
        // Either outcome is accepted here; what is ruled out is a failure that names no line.
        EXPECT_TRUE(r.ok() || r.errorLine >= 1) << input;
    }
    // An empty script is valid and does nothing, rather than being an error.
    EXPECT_TRUE(parse("").ok());
    EXPECT_TRUE(parse("").commands.empty());
}
