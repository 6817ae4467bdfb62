// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard probe: a window that prints, for every key pressed in it, what the game would judge.
// Each line: the X key code, the virtual-key code the game reads, and the layout's script as
// the X keyboard tells it ("latin", "other", "unknown"). Prints "ready" once the window shows.
#include "game/KeyCodes.h"
#include "platform/KeyboardLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

using namespace vantorel;

namespace {
class Probe final : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->isAutoRepeat()) return;
        const LetterScript script = currentLetterScript(event->nativeModifiers());
        const uint16_t code = reader_.read(event->key(), event->nativeScanCode(), script);
        std::printf("%u %u %s\n", event->nativeScanCode(), unsigned(code),
                    script == LetterScript::Latin   ? "latin"
                    : script == LetterScript::Other ? "other"
                                                    : "unknown");
    }

private:
    KeyCodeReader reader_;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Probe probe;
    probe.setWindowTitle(QStringLiteral("keyboard probe"));
    probe.resize(200, 100);
    probe.show();
    QTimer::singleShot(0, [] { std::printf("ready\n"); });
    return app.exec();
}
