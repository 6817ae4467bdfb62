// SPDX-License-Identifier: GPL-3.0-or-later
// The game: starts the application and its main window.
#include "ui/Program.h"

// The quit signals are caught before anything else of the program runs, even before its
// libraries' initialisers (which the loader runs after this executable's preinit functions).
[[gnu::used, gnu::section(".preinit_array")]] static void (*const catchQuitSignalsFirst)(int, char**, char**) =
    [](int, char**, char**) { vantorel::catchQuitSignals(); };

int main(int argc, char** argv) { return vantorel::runProgram(argc, argv); }
