// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down of the program, shared by the game and the scripted driver.
#pragma once

#include <QString>
#include <memory>

namespace vantorel {

class AboutBox;
class MainWindow;
class ReadmeDialog;

// The running program: the main window and the hidden help dialogs made at start-up.
// Needs a QApplication.
class ProgramSession {
public:
    // Sets the application title, removes the temporary files that copies of the game killed
    // while storing left beside Best.dat and the INI file, creates the main window (which starts
    // the game up), then one hidden About box and one hidden Readme viewer (which reads
    // "Readme.txt" through, keeping none of it).
    ProgramSession();
    // Destroys the main window (its placement is saved; a failure is reported) and the rest.
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    MainWindow& window() { return *window_; }

private:
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AboutBox> aboutBox_;
    std::unique_ptr<ReadmeDialog> viewer_;
};

// Common start-up of a Qt process: standard input, output and error open (on /dev/null when
// closed), SIGPIPE ignored, the program path, the window platform, the font stand-in, a clear
// message and exit status 1 when no display can be used.
void prepareProcess(int argc, char** argv);

// The steps right after the QApplication exists: the font stand-in and the program icon.
void prepareApplication();

// Speaks `requested` when the game has it, else the desktop's language (Japanese when the game
// has none of the desktop's languages): installs its translation before any window is made.
// A language the game does not have is said on standard error. Returns the language spoken.
QString setUpLanguage(const QString& requested);

// The game's main: reads the command line (--help, --version and an unknown option end the
// program at once with status 0, 0 and 2), then runs until the main window is closed, or SIGTERM,
// SIGINT or SIGHUP closes
// every box and then the main window (errors at that close go to standard error); status 0.
int runProgram(int argc, char** argv);

}  // namespace vantorel
