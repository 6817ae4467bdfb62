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
#include "platform/WindowPlatformTrouble.h"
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
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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
