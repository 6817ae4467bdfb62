// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the scripted driver's parser: parseScript on any bytes.
#include "FuzzTarget.h"

#include "replay/PcKeyboard.h"
#include "replay/ScriptParser.h"

#include <algorithm>

using namespace vantorel;

// Parses the input once, then takes one of two branches: a failed result must carry an error and
// no commands, and a good one is walked in order, its commands checked alone and then against
// those before them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScriptParseResult result = parseScript(reinterpret_cast<const char*>(data), size);
    // Upper bound for the reported line numbers: one more than the newlines, so "a\nb" gives 2 and
    // empty input gives 1.
    const int lines = 1 + static_cast<int>(std::count(data, data + size, uint8_t('\n')));

    if (!result.ok()) {
        // The first bad line, named with a message, and nothing to run.
        FUZZ_CHECK(result.errorLine >= 1 && result.errorLine <= lines);
        FUZZ_CHECK(!result.error.empty());
        FUZZ_CHECK(result.commands.empty());
        return 0;
    }
    FUZZ_CHECK(result.error.empty());
    int previousLine = 0;
    bool seenProgramCommand = false;
    int starts = 0;
    for (const ScriptCommand& c : result.commands) {
        // Strictly rising, so no two commands share a line and they keep the script's order.
        FUZZ_CHECK(c.line > previousLine && c.line <= lines);
        previousLine = c.line;
        switch (c.kind) {
        // A clock value stays below 86400000 ms, a full day; a wait may equal it.
        case ScriptCommandKind::Clock: FUZZ_CHECK(c.value >= 0 && c.value < 24 * 3600 * 1000); break;
        case ScriptCommandKind::Wait: FUZZ_CHECK(c.value >= 0 && c.value <= 24 * 3600 * 1000); break;
        case ScriptCommandKind::Key: FUZZ_CHECK(c.keys.size() == 1 && pcKeyWithCode(c.keys[0])); break;
        case ScriptCommandKind::Press:
        case ScriptCommandKind::Release: FUZZ_CHECK(pcKeyNamed(c.text)); break;
        case ScriptCommandKind::Repeat: FUZZ_CHECK(pcKeyNamed(c.text) && c.value >= 1 && c.value <= 1000); break;
        case ScriptCommandKind::Layout: FUZZ_CHECK(c.text == "us" || c.text == "ru"); break;
        case ScriptCommandKind::Focus: FUZZ_CHECK(c.text == "away" || c.text == "back"); break;
        case ScriptCommandKind::Type:
            FUZZ_CHECK(!c.keys.empty());
            // Letters must arrive in upper case: 'A' (65) passes, 'a' (97) does not.
            for (const uint16_t key : c.keys)
                FUZZ_CHECK(key == 32 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'));
            break;
        case ScriptCommandKind::Frame:
        case ScriptCommandKind::Tick1:
        case ScriptCommandKind::Tick2: FUZZ_CHECK(c.value >= 0 && c.value <= 100000000); break;
        case ScriptCommandKind::Menu:
            FUZZ_CHECK(std::find(scriptMenuNames().begin(), scriptMenuNames().end(), c.text) !=
                       scriptMenuNames().end());
            break;
        case ScriptCommandKind::Write:
        case ScriptCommandKind::Remove:
        case ScriptCommandKind::Mkdir:
        case ScriptCommandKind::Chmod:
        case ScriptCommandKind::Hexdump:
            // Fixture files stay inside the current folder.
            FUZZ_CHECK(!c.text.empty() && c.text.front() != '/');
            // Only a whole ".." component is refused: "../a" and "a/../b" fail, "..a" passes.
            FUZZ_CHECK(c.text != ".." && c.text.rfind("../", 0) != 0 && c.text.find("/../") == std::string::npos);
            // A trailing "/.." has no slash after it, so the search above misses it. The size test
            // keeps size() - 3 from wrapping on short names.
            FUZZ_CHECK(c.text.size() < 3 || c.text.compare(c.text.size() - 3, 3, "/..") != 0);
            if (c.kind == ScriptCommandKind::Chmod) FUZZ_CHECK(c.value >= 0 && c.value <= 07777);
            break;
        case ScriptCommandKind::Fault:
            // The count has a range only when a fault is set; "off" leaves it unchecked.
            if (c.text != "off") FUZZ_CHECK(c.nth >= 1 && c.nth <= 1000);
            break;
        default: break;
        }
        if (c.kind == ScriptCommandKind::Start) {
            ++starts;
            FUZZ_CHECK(!seenProgramCommand);  // only file commands may come before it
        } else if (!isFixtureCommand(c.kind)) {
            // Start does not set this flag, so a second Start passes the order check and is caught
            // by the count after the loop.
            seenProgramCommand = true;
        }
    }
    FUZZ_CHECK(starts <= 1);
    return 0;
}
