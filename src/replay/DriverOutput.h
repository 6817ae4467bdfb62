// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver's output lines and the failure of a command that stops the run.
#pragma once

#include "replay/ScriptParser.h"

#include <string>

namespace vantorel {

// Writes one line of the driver's output and flushes it, so that a run cut short keeps its lines.
void printLine(const std::string& line);

// A driver command that could not be carried out; the run stops.
struct DriverFailure {
    std::string message;
};

// Stops the run with `what`, numbered by the script line of `command`.
[[noreturn]] void failCommand(const ScriptCommand& command, const std::string& what);

}  // namespace vantorel
