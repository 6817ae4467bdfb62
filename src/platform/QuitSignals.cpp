// SPDX-License-Identifier: GPL-3.0-or-later
// The quit signals' handler and its socket, set up before anything else of the program runs.
#include "platform/QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel {
namespace {
int signalSocket[2] = {-1, -1};
volatile sig_atomic_t arrived = 0;

void onQuitSignal(int)
{
    const int savedErrno = errno;
    arrived = 1;
    const char byte = 1;
    // The socket never blocks: a burst of signals cannot hold the handler once it is full.
    [[maybe_unused]] const auto written = ::write(signalSocket[1], &byte, 1);
    errno = savedErrno;
}
}  // namespace

void openClosedStandardStreams()
{
    // Each open takes the lowest free number, which is the one being filled.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
}

void catchQuitSignals()
{
    if (signalSocket[0] >= 0) return;
    openClosedStandardStreams();
    // Without the socket nothing would wake the program: the signals are then left to end it
    // as they would (a later call tries again).
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0) {
        signalSocket[0] = signalSocket[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&quitSignals, signal);
    }
    // A signal that the starting process held back is taken now, by the handler.
    ::sigprocmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

bool quitSignalArrived() { return arrived != 0; }

int quitSignalSocket() { return signalSocket[0]; }

void drainQuitSignalSocket()
{
    char bytes[64];
    if (signalSocket[0] >= 0)
        while (::read(signalSocket[0], bytes, sizeof bytes) > 0) {}
}

}  // namespace vantorel
