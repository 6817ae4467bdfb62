// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver: runs the game headless from a script and prints what happens.
#include "replay/Driver.h"

int main(int argc, char** argv) { return vantorel::runReplay(argc, argv); }
