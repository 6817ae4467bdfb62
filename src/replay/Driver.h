// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver: runs the game headless from a script and prints what happens.
#pragma once

#include <string>

namespace vantorel {

// vantorel-replay SCRIPT (a file, or - for standard input). Exit status 0 after the script ran,
// 2 when a line cannot be parsed (nothing runs then), 1 when the driver itself cannot go on
// (no script, a fixture or shot that cannot be made).
int runReplay(int argc, char** argv);

// The usage text, with every command.
std::string replayUsage();

}  // namespace vantorel
