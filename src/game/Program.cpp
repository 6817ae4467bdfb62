// Start-up and shut-down: the application object, the main form, the hidden dialogs, signals.
#include "game/Program.h"

#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "game/Unit1.h"
#include "media/ProgramIcon.h"
#include "placement/PlatformChoice.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/ProgramPath.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel {
namespace {
bool startingQt = false;
QtMessageHandler defaultMessageHandler = nullptr;

// While the window platform starts, its complaints are held back: when it cannot start at all
// the user gets one clear line and exit status 1 instead of a trace.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && startingQt) {
        std::fprintf(stderr, "vantorel: cannot open a window: no usable display (%s)\n",
                     qgetenv("DISPLAY").isEmpty() ? "DISPLAY is not set" : "DISPLAY cannot be reached");
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (startingQt && type != QtFatalMsg && context.category && QByteArray(context.category).startsWith("qt.qpa"))
        return;
    defaultMessageHandler(type, context, message);
}

int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP close the main window as a user would.
void closeOnQuitSignals(QObject* owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        if (Form1) Form1->close();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}
} // namespace

void prepareProcess(int argc, char** argv)
{
    if (argc > 0) setProgramArgv0(argv[0]);
    preferX11WhereWaylandCannotPlaceWindows();
    defaultMessageHandler = qInstallMessageHandler(messageHandler);
    startingQt = true;
}

ProgramSession::ProgramSession()
{
    Application.Title = QStringLiteral("Vantorel");
    form_ = std::make_unique<TForm1>();
    aboutBox_ = std::make_unique<TAboutBox>(form_.get());
    viewer_ = std::make_unique<TOKBottomDlg1>(form_.get());
}

ProgramSession::~ProgramSession()
{
    viewer_.reset();
    aboutBox_.reset();
    // Destroying the window saves its placement; a failure there is reported, and the program
    // still ends normally.
    Application.guard([this] { form_->destroyWindowHandle(); });
    form_.reset();
}

void prepareApplication()
{
    startingQt = false;
    installJapaneseFontSubstitution();
    QApplication::setWindowIcon(programIcon());
}

int runProgram(int argc, char** argv)
{
    prepareProcess(argc, argv);
    QApplication app(argc, argv);
    prepareApplication();
    closeOnQuitSignals(&app);

    int status = 0;
    {
        ProgramSession session;
        session.form().show();
        status = QApplication::exec();
    }
    return status;
}

} // namespace vantorel
