// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down: the application object, the main window, the hidden dialogs, signals.
#include "ui/Program.h"

#include "pictures/ProgramIcon.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Language.h"
#include "platform/PlatformChoice.h"
#include "platform/ProgramPath.h"
#include "platform/WindowPlatformTrouble.h"
#include "sound/SoundDevice.h"
#include "ui/AboutBox.h"
#include "ui/CommandLine.h"
#include "ui/MainWindow.h"
#include "ui/ReadmeDialog.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vantorel {
namespace {
// Set while Qt's window platform starts; read by the message handler, on any thread (the sound
// device's worker may log meanwhile).
std::atomic<bool> startingQt = false;
QtMessageHandler defaultMessageHandler = nullptr;

// What Qt said while its window platform started, held back.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::mutex heldMessagesLock;
std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

// While the window platform starts, every message is held back: when it cannot start at all the
// user gets one clear line, saying what is missing, and exit status 1 instead of a trace. Once it
// has started, the held messages are passed on (but for the platform's own, qt.qpa.*).
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && startingQt) {
        const std::lock_guard lock(heldMessagesLock);
        QStringList qtSaid;
        for (const HeldMessage& held : heldMessages()) qtSaid << held.text;
        std::fprintf(stderr, "vantorel: cannot open a window: %s\n",
                     whyNoWindowPlatform(qtSaid, DisplayEnvironment::current()).toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (startingQt) {
        const std::lock_guard lock(heldMessagesLock);
        if (startingQt) {  // still, now that no pass on runs meanwhile
            heldMessages().push_back({type, QByteArray(context.category ? context.category : ""), message});
            return;
        }
    }
    defaultMessageHandler(type, context, message);
}

// Ends the holding back, and passes on what was held.
void passOnHeldMessages()
{
    const std::lock_guard lock(heldMessagesLock);
    startingQt = false;
    for (const HeldMessage& held : heldMessages()) {
        if (held.category.startsWith("qt.qpa")) continue;
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         held.category.isEmpty() ? nullptr : held.category.constData());
        defaultMessageHandler(held.type, context, held.text);
    }
    heldMessages().clear();
}

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t quitSignalArrived = 0;

void onQuitSignal(int)
{
    quitSignalArrived = 1;
    const char byte = 1;
    // The pipe never blocks: a burst of signals cannot hold the handler once it is full.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// What a quit signal does, on the user-interface thread: from now on no box waits for the user,
// every box and dialog on show closes as if cancelled (the code that opened it goes on with that
// answer: a reset stores nothing), and the main window closes as a user would close it.
void endBySignal()
{
    application().endingBySignal = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(window)) main->close();
}

// A quit signal caught before this (even before the QApplication existed) waits in the pipe,
// so the event loop's first pass ends the program.
void closeOnQuitSignals(QObject* owner)
{
    catchQuitSignals();
    if (signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char bytes[64];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
        endBySignal();
    });
}

// Standard input, output and error must be open before anything else is: a closed one would be
// taken by the next file or connection opened (the X connection), and diagnostics written to
// standard error would land in it. A closed one is opened on /dev/null; each open takes the
// lowest free number, which is the one being filled.
void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
}
}  // namespace

// Only system calls that are safe before any initialiser has run: the game calls it before its
// libraries are initialised.
void catchQuitSignals()
{
    if (signalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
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

void prepareProcess(int argc, char** argv)
{
    openStandardStreams();
    // A sound output that goes away (a pipe whose reader ended) fails its writes instead of
    // ending the program; sound failures stay silent.
    ::signal(SIGPIPE, SIG_IGN);
    if (argc > 0) setProgramArgv0(argv[0]);
    preferX11WhereWaylandCannotPlaceWindows();
    presentWithoutSharedMemory();
    limitFontsToTheGamesOwn();
    defaultMessageHandler = qInstallMessageHandler(messageHandler);
    startingQt = true;
}

ProgramSession::ProgramSession()
{
    application().title = QStringLiteral("Vantorel");
    window_ = std::make_unique<MainWindow>();
    aboutBox_ = std::make_unique<AboutBox>(window_.get());
    viewer_ = std::make_unique<ReadmeDialog>(window_.get(), ReadmeDialog::Text::ReadThrough);
}

ProgramSession::~ProgramSession()
{
    viewer_.reset();
    aboutBox_.reset();
    // Destroying the window saves its placement; a failure there is reported, and the program
    // still ends normally.
    application().guard([this] { window_->destroyWindowHandle(); });
    window_.reset();
}

void prepareApplication()
{
    passOnHeldMessages();
    installJapaneseFontSubstitution();
    keepTheGamesFontsForNextStart();
    // The 32 x 32 picture only: the large one costs the first frame some milliseconds (decoding,
    // and sending it to the X server with the window), so it follows once the window shows.
    QApplication::setWindowIcon(QIcon(programIconPixmap()));
}

QString setUpLanguage(const QString& requested)
{
    const QStringList spoken = spokenLanguages();
    if (!requested.isEmpty() && !spoken.contains(requested))
        std::fprintf(stderr, "vantorel: no language %s (%s); the desktop's is spoken\n",
                     requested.toLocal8Bit().constData(), spoken.join(QStringLiteral(", ")).toLocal8Bit().constData());
    const QString language = chooseLanguage(desktopLanguages(), requested, spoken);
    useLanguage(language);
    return currentLanguage();
}

// After the window's first frame, as a rule: then the icon's large picture is set.
constexpr int kLargeIconDelayMs = 250;

int runProgram(int argc, char** argv)
{
    catchQuitSignals();
    prepareProcess(argc, argv);
    // A signal that came before the window platform was asked for ends the program here.
    if (quitSignalArrived) return 0;
    // --help, --version and a mistyped option end here, without a display.
    const CommandLine commandLine(argc, argv);
    if (const auto status = commandLine.exitStatus()) return *status;
    QApplication app(argc, argv);
    setUpLanguage(commandLine.parser().value(QStringLiteral("language")));
    // Once Qt's start (which may change the environment the worker reads) is done; the fonts
    // and the main window go on meanwhile, and its sound start takes the device once it is open.
    SoundDevice::openDefaultDeviceAhead();
    prepareApplication();
    closeOnQuitSignals(&app);

    int status = 0;
    // A signal before the window was made ends the program before it is made.
    if (quitSignalArrived) return status;
    {
        ProgramSession session;
        // A signal during start-up (while a start-up error box was open) ends the program here.
        if (!application().endingBySignal) {
            session.window().show();
            QTimer::singleShot(kLargeIconDelayMs, [] { QApplication::setWindowIcon(programIcon()); });
            status = QApplication::exec();
        }
    }
    return status;
}

}  // namespace vantorel
