// SPDX-License-Identifier: GPL-3.0-or-later
// The game: starts the application and its main window.
#include "platform/QuitSignals.h"
#include "ui/Program.h"

// The early quit-signal hook: a quit signal ends the game with status 0 whenever it comes, so
// the signals are caught before anything else of the program runs, even before its libraries'
// initialisers (which the loader runs after this executable's preinit functions). Only the
// game's executable has it; the driver and the tests keep the signals' default actions.
[[gnu::used, gnu::section(".preinit_array")]] static void (*const catchQuitSignalsFirst)(int, char**, char**) =
    [](int, char**, char**) { vantorel::catchQuitSignals(); };

int main(int argc, char** argv) { return vantorel::runProgram(argc, argv); }
