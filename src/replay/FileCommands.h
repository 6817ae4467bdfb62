// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver's file commands (write, remove, mkdir, chmod, hexdump, list, echo), which go
// straight to the system and never through the fault seam, and its reading of a whole file.
#pragma once

#include "replay/ScriptParser.h"

#include <string>

namespace vantorel {

// Carries out a file command; a failure stops the run (DriverFailure).
void runFileCommand(const ScriptCommand& command);

// Reads the whole of `name` ("-" for standard input) into `out`.
bool readAll(const char* name, std::string& out);

}  // namespace vantorel
