// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help, --version and the game's own options, read before Qt starts.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace vantorel {

// Reads the command line without a display: Qt's own options (-platform NAME, -style NAME,
// -display DISPLAY, ...) are accepted and left in argv for QApplication, which takes them out.
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    // Set when the program ends here, after what it printed: 0 after --help (on standard output)
    // or --version, 2 after an unknown option, a missing value or an argument the game does not
    // take (one line on standard error).
    std::optional<int> exitStatus() const { return exitStatus_; }
    // The options as parsed, for the game's own options (value(), isSet()).
    const QCommandLineParser& parser() const { return parser_; }

    // What --help and --version print.
    QString helpText() const;
    static QString versionText();

private:
    QCommandLineParser parser_;
    std::optional<int> exitStatus_;
};

}  // namespace vantorel
