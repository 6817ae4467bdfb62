// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver's output lines and the failure of a command that stops the run.
#include "replay/DriverOutput.h"

#include <cstdio>

namespace vantorel {

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void failCommand(const ScriptCommand& command, const std::string& what)
{
    throw DriverFailure{"line " + std::to_string(command.line) + ": " + what};
}

}  // namespace vantorel
