// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in main window for placement_xvfb.sh: a fixed-size MainWindowBase "Form1" with its
// IniPlacementStore, started at (390, 130) and closed by SIGTERM, as the game's main window is.
#include "placement/PlacementStore.h"
#include "platform/Application.h"
#include "platform/MainWindowBase.h"
#include "platform/PlatformChoice.h"
#include "platform/ProgramPath.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

using namespace vantorel;

namespace {
int signalPipe[2];

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

class ProbeForm final : public MainWindowBase {
public:
    ProbeForm()
    {
        setObjectName(QStringLiteral("Form1"));
        setWindowTitle(QStringLiteral("Vantorel"));
        // A resizable window checks that the stored outer size comes back without the frame.
        if (qEnvironmentVariableIsEmpty("PLACEMENT_PROBE_RESIZABLE"))
            setFixedSize(288, 130);
        else
            resize(288, 130);
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
        move(390, 130);
        // The game's window may be created before its placement is restored.
        if (!qEnvironmentVariableIsEmpty("PLACEMENT_PROBE_NATIVE")) winId();
        placementStore = new IniPlacementStore(this);
        placementStore->restoreAfterLoading();
    }
    ~ProbeForm() override
    {
        // The save runs as the window goes; its error is reported and the program ends normally.
        try {
            destroyWindowHandle();
        } catch (const std::exception& error) {
            application().showException(error);
        }
    }
    IniPlacementStore* placementStore;
};
}  // namespace

int main(int argc, char** argv)
{
    setProgramArgv0(argv[0]);
    preferX11WhereWaylandCannotPlaceWindows();
    QApplication app(argc, argv);
    application().title = QStringLiteral("Vantorel");

    if (::pipe(signalPipe) != 0) return 1;
    QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
    std::signal(SIGTERM, onTerminate);

    auto* form = new ProbeForm;
    QObject::connect(&terminate, &QSocketNotifier::activated, form, [form] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        form->close();
    });
    form->show();
    const int status = app.exec();
    delete form;
    return status;
}
