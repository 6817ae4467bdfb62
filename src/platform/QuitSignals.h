// SPDX-License-Identifier: GPL-3.0-or-later
// The quit signals (SIGTERM, SIGINT, SIGHUP): whenever one comes, from the program's first
// instruction to its last, the program ends normally with exit status 0, as if the player had
// closed it. Caught as early as possible (the game's executable calls catchQuitSignals from its
// preinit functions, before any library is initialised) and kept in a socket until the
// user-interface thread takes them.
#pragma once

namespace vantorel {

// Standard input, output and error are opened on /dev/null where closed (so nothing the program
// opens later takes their numbers), then the quit signals are caught from now on: each sets
// quitSignalArrived and wakes quitSignalSocket. Only system calls, safe before any initialiser
// has run; once it has succeeded, calling it again does nothing. Should the socket not be made,
// nothing is caught (a signal ends the program as it would) and a later call tries again.
void catchQuitSignals();

// Whether a quit signal has come since catchQuitSignals.
bool quitSignalArrived();

// The socket a quit signal writes a byte to (readable once one came), or -1 before the signals
// are caught.
int quitSignalSocket();

// Takes every byte waiting in quitSignalSocket, so that it is readable again only at the next
// signal.
void drainQuitSignalSocket();

// Opens /dev/null on each of standard input, output and error that is closed: a closed one would
// be taken by the next file or connection opened (the signal socket, the X connection), and what
// a library writes to standard output or error would land in that.
void openClosedStandardStreams();

}  // namespace vantorel
