// SPDX-License-Identifier: GPL-3.0-or-later
// Scripts of the scripted driver: one command a line, parsed in full before anything runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantorel {

enum class ScriptCommandKind {
    Clock,       // clock HH:MM:SS.mmm
    Wait,        // wait MS
    Menu,        // menu NAME
    Answer,      // answer yes|no
    Key,         // key CODE
    Type,        // type TEXT
    Press,       // press NAME
    Release,     // release NAME
    Repeat,      // repeat NAME [N]
    Layout,      // layout us|ru
    Focus,       // focus away|back
    Zoom,        // zoom N
    FullScreen,  // fullscreen on|off
    Frame,       // frame [N]
    Tick1,       // tick1 [N]
    Tick2,       // tick2 [N]
    Dump,        // dump
    Prompt,      // prompt
    Shot,        // shot FILE
    History,     // history
    Start,       // start
    Echo,        // echo TEXT
    Write,       // write FILE [HEX ...]
    Remove,      // remove FILE
    Mkdir,       // mkdir DIR
    Chmod,       // chmod MODE FILE
    Hexdump,     // hexdump FILE
    List,        // list
    Fault,       // fault STEP ERRNO [NTH] | fault shortwrite [NTH] | fault off
    // language CODE|desktop: the language the program speaks, chosen as it starts
    Language,
};

struct ScriptCommand {
    ScriptCommandKind kind = ScriptCommandKind::Dump;
    int line = 0;                // 1-based line in the script
    std::string text;            // menu name, file name, echo text, fault step ("off" disarms),
                                 // key name (press, release, repeat), layout, focus, language
    std::vector<uint16_t> keys;  // key, type: the game's key codes in order
    std::vector<uint8_t> bytes;  // write: the file's content
    int64_t value = 0;           // clock: ms of the day; wait: ms; frame/tick/repeat: count; chmod: mode;
                                 // fault: errno
    int nth = 1;                 // fault: which call of the step fails
    bool yes = false;            // answer; fullscreen: on
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    int errorLine = 0;  // 0 when the whole script parsed
    std::string error;  // what is wrong on errorLine
    bool ok() const { return errorLine == 0; }
};

// Parses a whole script. Never reads outside [data, data + size); any byte sequence gives
// either the commands or the first bad line with a message.
ScriptParseResult parseScript(const char* data, size_t size);

// The commands for the driver's help: each command's synopsis and what it does, in groups,
// from the same table the parser takes its words and usages from.
std::string scriptCommandHelp();

// The menu items a script may choose, in menu order.
const std::vector<std::string>& scriptMenuNames();

// True for the commands that only touch files and may come before `start`.
bool isFixtureCommand(ScriptCommandKind kind);

}  // namespace vantorel
