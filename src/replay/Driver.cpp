// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver: starts the program as the game does, runs a script against it, prints lines.
#include "replay/Driver.h"

#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "platform/IntervalTimer.h"
#include "platform/KeyboardLayout.h"
#include "platform/Language.h"
#include "platform/ProgramPath.h"
#include "replay/DriverOutput.h"
#include "replay/DriverVocabulary.h"
#include "replay/FileCommands.h"
#include "replay/HeadlessSession.h"
#include "replay/PcKeyboard.h"
#include "replay/ScriptParser.h"
#include "results/ResultsWindow.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace vantorel {

std::string replayUsage()
{
    return std::string(R"usage(usage: vantorel-replay SCRIPT     (SCRIPT a file, or - for standard input)

Starts the game as it always starts, on Qt's offscreen platform, with timers that fire only when
the script says so, a fixed clock for the letter choice and modal boxes recorded instead of shown.
Keys reach the main window as the X11 platform delivers them: a press and a release key event
each, with the key code and keysym of a pc105 keyboard, the modifiers held and the text typed.
Runs the script's commands in order, prints what happens, then closes the main window as a user
would. One command a line; blank lines and lines starting with # are skipped.

)usage") + scriptCommandHelp() +
           R"usage(
Printed as it happens:
  sound NAME       each sound the game plays while the sound switch OptionSound is on, the
                   start-up "Title" included
  error TEXT       each box of the default error report, as it would show (full stop included)
  confirm TEXT     each confirmation box (answered as `answer` says)
                   Either line ends in " (caption: ...)" when the box's caption is not the
                   usual one ("Vantorel", "確認").
  view [...]       the Readme viewer's lines as a JSON array, just before its `dialog` line
  dialog CLASS     each dialog shown modally (TAboutBox, TOKBottomDlg1), closed at once with OK
  menu NAME open   each menu of the menu bar as it opens (G1, U2, A2, S1, Help1), and
  menu NAME closed   as it closes
  window {...}     after zoom and fullscreen: the factor chosen and the one shown, full
                   screen or not, the client area's rectangle in the area below the menu bar
                   and that area's size, the playfield's rectangle, the factors enabled
  results {...}    what the results window shows, each time it reads the history (when it
                   opens, and when a game is stored while it is open): its status line, the
                   rows of its table of the last games, its letter charts' titles and legends

A game that ends is handed to the history's writer, which stores it on a thread of its own; the
driver waits for that store after every command, so what follows sees "History.sqlite" stored.

Exit status: 0 after the script ran; 2 for a line that cannot be parsed (its number on standard
error, nothing run); 1 when the script cannot be read or a file command or shot fails.
)usage";
}

namespace {

// ---- Commands that need the program ------------------------------------------------------------

// The driver's keyboard. Each key event goes to the main window's QWindow, where the game's key
// path watches it, and on to the widgets, as the X11 platform sends it: X11 key code as the
// native scan code, keysym as the native virtual key, the X11 state before the key (modifiers
// held, Lock while Caps Lock is on) as the native modifiers, and the text the layout types.
class Keyboard {
public:
    void setLayout(KeyboardLayout layout) { layout_ = layout; }

    void press(QWindow* window, const PcKey& key, const ScriptCommand& c)
    {
        if (held_.count(key.keycode)) failCommand(c, std::string("press ") + key.name + ": the key is down already");
        send(window, key, QEvent::KeyPress, false);
        held_.insert(key.keycode);
        state_ = x11StateAfterPress(key, state_);
    }
    void release(QWindow* window, const PcKey& key)
    {
        send(window, key, QEvent::KeyRelease, false);
        held_.erase(key.keycode);
        state_ = x11StateAfterRelease(key, state_);
    }
    void repeat(QWindow* window, const PcKey& key, int64_t times, const ScriptCommand& c)
    {
        if (!held_.count(key.keycode)) failCommand(c, std::string("repeat ") + key.name + ": the key is not down");
        for (int64_t i = 0; i < times; ++i) {
            send(window, key, QEvent::KeyRelease, true);
            send(window, key, QEvent::KeyPress, true);
        }
    }
    void tap(QWindow* window, const PcKey& key, const ScriptCommand& c)
    {
        press(window, key, c);
        release(window, key);
    }

private:
    void send(QWindow* window, const PcKey& key, QEvent::Type type, bool autoRepeat)
    {
        const KeySymbols symbols = pcKeySymbols(key, layout_, state_);
        const QString text = QString::fromUcs4(symbols.text.data(), qsizetype(symbols.text.size()));
        // The state before the key, as X reports it; Qt's key event adds or takes off the
        // modifier of a modifier key itself.
        Qt::KeyboardModifiers modifiers;
        if (state_ & kX11ShiftMask) modifiers |= Qt::ShiftModifier;
        if (state_ & kX11ControlMask) modifiers |= Qt::ControlModifier;
        if (state_ & kX11Mod1Mask) modifiers |= Qt::AltModifier;
        if (state_ & kX11Mod4Mask) modifiers |= Qt::MetaModifier;
        // As Qt handles a key from the window system: a press goes to the shortcut map first
        // (the menus' access keys), and one the map takes goes no further; the rest reach the
        // window as spontaneous events.
        if (type == QEvent::KeyPress &&
            qt_sendShortcutOverrideEvent(window, 0, symbols.qtKey, modifiers, text, autoRepeat)) {
            QCoreApplication::processEvents();
            return;
        }
        QKeyEvent event(type, symbols.qtKey, modifiers, key.keycode, symbols.keysym, state_, text, autoRepeat);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window, &event);
        QCoreApplication::processEvents();
    }

    KeyboardLayout layout_ = KeyboardLayout::Us;
    uint32_t state_ = 0;
    std::set<uint32_t> held_;  // key codes of the keys down
};

// Prints each menu of the menu bar as it opens and closes.
class MenuWatcher final : public QObject {
public:
    explicit MenuWatcher(const MainWindow& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            if (auto* menu = qobject_cast<QMenu*>(watched))
                printLine("menu " + menuWord(window_, *menu) + (event->type() == QEvent::Show ? " open" : " closed"));
        return false;
    }

private:
    const MainWindow& window_;
};

// Prints what the results window shows each time it reads the history. Its first show is seen
// here before the window reads, so the first reading is printed too.
class ResultsWatcher final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* results = qobject_cast<ResultsWindow*>(watched); results && !followed_.count(results)) {
                followed_.insert(results);
                connect(results, &ResultsWindow::refreshed, this, [results] { printLine(resultsLine(*results)); });
            }
        return false;
    }

private:
    std::set<const ResultsWindow*> followed_;
};

// `history`: every stored game, oldest first, read as the results window reads the file.
void printHistory()
{
    const HistoryRead read = HistoryStore(kHistoryFile).read();
    if (!read.status.message.isEmpty())
        printLine((read.status.ok ? "history note " : "history error ") + read.status.message.toStdString());
    for (const GameRecord& game : read.games) printLine(historyLine(game));
}

class Driver {
public:
    // The keyboard starts on the US layout, and the judging is told so.
    explicit Driver(HeadlessSession& session) : session_(session) { setLetterScriptOverride(LetterScript::Latin); }
    ~Driver() { setLetterScriptOverride(LetterScript::Unknown); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    void run(MainWindow& form, const ScriptCommand& c)
    {
        QWindow* const window = form.windowHandle();
        switch (c.kind) {
        case ScriptCommandKind::Clock: session_.clock = static_cast<uint32_t>(c.value); break;
        case ScriptCommandKind::Wait: session_.gameClock += c.value; break;
        case ScriptCommandKind::Answer: session_.boxes.answer = c.yes; break;
        case ScriptCommandKind::Menu:
            // A disabled item ignores the trigger, as a click on it would be ignored.
            if (QAction* item = menuItemNamed(form, c.text)) item->trigger();
            break;
        case ScriptCommandKind::Key:
        case ScriptCommandKind::Type:
            for (const uint16_t code : c.keys) keyboard_.tap(window, *pcKeyWithCode(code), c);
            break;
        case ScriptCommandKind::Press: keyboard_.press(window, *pcKeyNamed(c.text), c); break;
        case ScriptCommandKind::Release: keyboard_.release(window, *pcKeyNamed(c.text)); break;
        case ScriptCommandKind::Repeat: keyboard_.repeat(window, *pcKeyNamed(c.text), c.value, c); break;
        case ScriptCommandKind::Layout: {
            KeyboardLayout layout;
            keyboardLayoutNamed(c.text, layout);  // checked by the parser
            keyboard_.setLayout(layout);
            // The judging asks the keyboard which layout is in force; here the driver tells it.
            setLetterScriptOverride(layout == KeyboardLayout::Ru ? LetterScript::Other : LetterScript::Latin);
            break;
        }
        case ScriptCommandKind::Focus:
            if (c.text == "away") {
                if (!otherWindow_) {
                    otherWindow_ = std::make_unique<QWidget>();
                    otherWindow_->setWindowTitle(QStringLiteral("another window"));
                }
                otherWindow_->show();
                otherWindow_->activateWindow();
            } else {
                if (otherWindow_) otherWindow_->hide();
                form.activateWindow();
            }
            break;
        case ScriptCommandKind::Zoom:
            // A disabled factor ignores the trigger, as a click on it would be ignored.
            form.menu().zooms[c.value - 1]->trigger();
            printLine(windowLine(form));
            break;
        case ScriptCommandKind::FullScreen:
            if (form.fullScreen() != c.yes) form.menu().fullScreen->trigger();
            QCoreApplication::processEvents();  // the window takes its new geometry
            printLine(windowLine(form));
            break;
        case ScriptCommandKind::Frame:
            for (int64_t i = 0; i < c.value; ++i) form.frameTimer()->trigger();
            break;
        case ScriptCommandKind::Tick1:
            for (int64_t i = 0; i < c.value; ++i) form.countdown(GameKind::Typing)->trigger();
            break;
        case ScriptCommandKind::Tick2:
            for (int64_t i = 0; i < c.value; ++i) form.countdown(GameKind::Hitting)->trigger();
            break;
        case ScriptCommandKind::Dump: printLine(stateLine(form)); break;
        case ScriptCommandKind::Prompt:
            printLine(form.promptLabel()->isHidden() ? std::string("prompt hidden")
                                                     : "prompt " + form.promptLabel()->text().toStdString());
            break;
        case ScriptCommandKind::History: printHistory(); break;
        case ScriptCommandKind::Shot: {
            const QImage& picture = form.playfieldSurface()->presented();
            if (picture.isNull() || !picture.save(QString::fromStdString(c.text), "PNG"))
                failCommand(c, "shot " + c.text + ": cannot write the picture");
            break;
        }
        case ScriptCommandKind::Fault:
            if (c.text == "off") {
                session_.files.disarm();
            } else {
                FileStep step;
                fileStepFromName(c.text, step);  // checked by the parser
                session_.files.arm(step, static_cast<int>(c.value), c.nth);
            }
            break;
        case ScriptCommandKind::Start: break;
        default: runFileCommand(c); break;
        }
    }

    // The windows the driver made go before the program's.
    void closeWindows() { otherWindow_.reset(); }

private:
    HeadlessSession& session_;
    Keyboard keyboard_;
    std::unique_ptr<QWidget> otherWindow_;
};

}  // namespace

int runReplay(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(replayUsage().c_str(), stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(replayUsage().c_str(), stderr);
        return 2;
    }
    const char* scriptName = argv[1];
    std::string script;
    if (!readAll(scriptName, script)) {
        std::fprintf(stderr, "vantorel-replay: cannot read %s: %s\n", scriptName, std::strerror(errno));
        return 1;
    }
    const ScriptParseResult parsed = parseScript(script.data(), script.size());
    if (!parsed.ok()) {
        std::fprintf(stderr, "vantorel-replay: %s:%d: %s\n", std::strcmp(scriptName, "-") == 0 ? "<stdin>" : scriptName,
                     parsed.errorLine, parsed.error.c_str());
        return 2;
    }

    // No display, no timer that fires by itself, a clock that reads what the script says,
    // modal boxes printed, and the file routines behind a seam the script can make fail.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    HeadlessSession session;
    session.boxes.print = printLine;
    session.onSound = [](const QString& name) { printLine("sound " + name.toStdString()); };
    Driver driver(session);

    int status = 0;
    size_t next = 0;
    const auto& commands = parsed.commands;
    const bool hasStart = std::any_of(commands.begin(), commands.end(),
                                      [](const ScriptCommand& c) { return c.kind == ScriptCommandKind::Start; });
    try {
        // The file commands before `start` set up the folder the program starts in.
        if (hasStart) {
            while (commands[next].kind != ScriptCommandKind::Start) runFileCommand(commands[next++]);
            ++next;
        }

        // The game's own start-up, in Japanese unless the script asks for another language.
        prepareProcess(argc, argv);
        // The placement store keeps its INI file beside the program as started: for the driver
        // that is the working folder, under the driver's own name (vantorel-replay.ini), so that
        // what a run prints depends on its script and its working folder only, never on a run
        // elsewhere from the same build.
        std::string ownName = "vantorel-replay";
        if (argc > 0 && argv[0][0] != '\0') {
            const char* const slash = std::strrchr(argv[0], '/');
            ownName = slash ? slash + 1 : argv[0];
        }
        setProgramArgv0(("./" + ownName).c_str());
        int qtArgc = 1;  // Qt sees no argument of ours
        QApplication app(qtArgc, argv);
        const auto language = std::find_if(commands.begin(), commands.end(), [](const ScriptCommand& c) {
            return c.kind == ScriptCommandKind::Language;
        });
        if (language != commands.end()) {
            const QString code = QString::fromStdString(language->text);
            if (code != QLatin1String("desktop") && !spokenLanguages().contains(code))
                failCommand(*language, "language " + language->text + ": the program does not speak it (" +
                                           spokenLanguages().join(QStringLiteral(", ")).toStdString() + ")");
            printLine("language " + setUpLanguage(code == QLatin1String("desktop") ? QString() : code).toStdString());
        }
        prepareApplication();
        {
            ProgramSession program;
            MainWindow& form = program.window();
            MenuWatcher menuWatcher(form);
            QCoreApplication::instance()->installEventFilter(&menuWatcher);
            ResultsWatcher resultsWatcher;
            QCoreApplication::instance()->installEventFilter(&resultsWatcher);
            form.show();
            QCoreApplication::processEvents();

            try {
                for (; next < commands.size(); ++next) {
                    driver.run(form, commands[next]);
                    QCoreApplication::processEvents();
                    form.historyWriter().waitUntilWritten();
                    // So is the practice game's read at its arming: its letters are then fixed.
                    form.waitForLetterWeights();
                    // The results window reads on a thread of its own: what it read is printed
                    // before the next command.
                    if (ResultsWindow* results = form.resultsWindow()) results->waitUntilRead();
                }
            } catch (const DriverFailure& failure) {
                std::fprintf(stderr, "vantorel-replay: %s\n", failure.message.c_str());
                status = 1;
            }
            driver.closeWindows();
            // Closed as a user would close it; the session then lets the window go.
            form.close();
            QCoreApplication::processEvents();
        }
    } catch (const DriverFailure& failure) {
        std::fprintf(stderr, "vantorel-replay: %s\n", failure.message.c_str());
        status = 1;
    }
    return status;
}

}  // namespace vantorel
