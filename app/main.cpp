// SPDX-License-Identifier: GPL-3.0-or-later
// The game: starts the application and its main window.
#include "ui/Program.h"

int main(int argc, char** argv) { return vantorel::runProgram(argc, argv); }
