// SPDX-License-Identifier: GPL-3.0-or-later
// The program file's path as it was started.
#pragma once

#include <QString>

namespace vantorel {

// Keeps argv[0] and the start-up directory; the main calls it first thing.
void setProgramArgv0(const char* argv0);

// The program file's absolute path as it was started, symbolic links left as they are: argv[0]
// made absolute against the start-up directory when it holds a slash (as the system ran it),
// else the first executable of that name along PATH, else (or with an empty argv[0])
// QCoreApplication::applicationFilePath(). Without setProgramArgv0 the application's first
// argument stands for argv[0] and the current directory for the start-up one.
QString programFilePath();

}  // namespace vantorel
