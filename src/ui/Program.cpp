// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down: the application object, the main window, the hidden dialogs, signals.
#include "ui/Program.h"

#include "game/BestRecords.h"
#include "pictures/ProgramIcon.h"
#include "placement/IniFile.h"
#include "placement/PlacementStore.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Language.h"
#include "platform/PlatformChoice.h"
#include "platform/ProgramPath.h"
#include "platform/QuitSignals.h"
#include "sound/SoundDevice.h"
#include "ui/AboutBox.h"
#include "ui/CommandLine.h"
#include "ui/MainWindow.h"
#include "ui/ReadmeDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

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

// A quit signal caught before this (even before the QApplication existed) waits in the socket,
// so the event loop's first pass ends the program.
void closeOnQuitSignals(QObject* owner)
{
    catchQuitSignals();
    if (quitSignalSocket() < 0) return;
    auto* notifier = new QSocketNotifier(quitSignalSocket(), QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        drainQuitSignalSocket();
        endBySignal();
    });
}

}  // namespace

void prepareProcess(int argc, char** argv)
{
    openClosedStandardStreams();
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
    // What copies of the game killed while storing left beside Best.dat and the INI file.
    removeBestRecordsLeftovers(kBestRecordsFile);
    IniFile(QFile::encodeName(IniPlacementStore::iniFilePath()).toStdString()).removeLeftovers();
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
    startingQt = false;
    installJapaneseFontSubstitution();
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
    if (quitSignalArrived()) return 0;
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
    if (quitSignalArrived()) return status;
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
