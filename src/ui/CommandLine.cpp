// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: the table of the game's options, Qt's own options and the two answers.
#include "ui/CommandLine.h"

#include "Version.h"
#include "platform/Language.h"

#include <QCommandLineOption>
#include <QList>
#include <QStringList>
#include <cstdio>

namespace vantorel {
namespace {

// The game's own options, besides --help and --version. Adding one is one line here: it is then
// parsed, listed by --help and, through help2man, in the man page (packaging/make-manpage.sh
// writes packaging/vantorel.6 again; a test checks that it matches). The program reads it through
// CommandLine::parser() once QApplication exists.
QList<QCommandLineOption> gameOptions()
{
    return {
        // One option a line, for example:
        // {{QStringLiteral("name")}, QStringLiteral("What it does."), QStringLiteral("VALUE")},
        {{QStringLiteral("language")},
         QStringLiteral("Speaks LANGUAGE: ja (Japanese, the game's own) or en (English). Without it the game speaks "
                        "the desktop's language where it has it, else Japanese."),
         QStringLiteral("LANGUAGE")},
    };
}

// Qt's own options, as QGuiApplication, QApplication and the X11 platform read them: accepted
// here, left for Qt, not listed by --help. Each may be written with one dash or two.
constexpr const char* qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowicon",
    "icon",     "qwindowtitle",       "title",         "session", "display",         "name",     "visual",
    "style",    "stylesheet",         "qmljsdebugger"};
constexpr const char* qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

void addQtOption(QCommandLineParser& parser, QCommandLineOption option)
{
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

}  // namespace

CommandLine::CommandLine(int argc, char** argv)
{
    // "-platform" is one option, as Qt reads it, not the letters p, l, a, ...
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setApplicationDescription(
        QStringLiteral("Vantorel, a touch-typing arcade game: type the letters on show before the minute is up.\n"
                       "It speaks Japanese, its own language, and English: the desktop's language where it is\n"
                       "one of them, else Japanese (--language chooses).\n\n"
                       "To play, choose a game in the first menu (Game, Alt+G) and Start, press Space, then type\n"
                       "each letter on show; any other key costs a point. F11 switches full screen.\n\n"
                       "It keeps Best.dat and History.sqlite in the folder it is started in, and vantorel.ini\n"
                       "beside the program file it was started as.\n"
                       "Qt's own options (-platform NAME, -style NAME, -display DISPLAY, ...) are passed to Qt."));
    parser_.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and ends.")});
    parser_.addOption(
        {{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version and ends.")});
    for (const QCommandLineOption& option : gameOptions()) parser_.addOption(option);
    for (const char* name : qtOptionsWithValue)
        addQtOption(parser_, QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : qtFlags) addQtOption(parser_, QCommandLineOption(QString::fromLatin1(name)));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto fail = [this](const QString& what) {
        std::fprintf(stderr, "vantorel: %s (see vantorel --help)\n", qPrintable(what));
        exitStatus_ = 2;
    };
    if (!parser_.parse(arguments)) {
        QString error = parser_.errorText();
        if (error.endsWith(QLatin1Char('.'))) error.chop(1);
        if (!error.isEmpty()) error[0] = error[0].toLower();
        fail(error);
    } else if (parser_.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(helpText()), stdout);
        exitStatus_ = 0;
    } else if (parser_.isSet(QStringLiteral("version"))) {
        std::fputs(qPrintable(versionText()), stdout);
        exitStatus_ = 0;
    } else if (!parser_.positionalArguments().isEmpty()) {
        fail(QStringLiteral("unexpected argument '%1'").arg(parser_.positionalArguments().first()));
    } else if (const QString language = parser_.value(QStringLiteral("language"));
               parser_.isSet(QStringLiteral("language")) && !spokenLanguages().contains(language)) {
        fail(QStringLiteral("no language '%1' (%2)").arg(language, spokenLanguages().join(QStringLiteral(", "))));
    }
    std::fflush(stdout);
}

QString CommandLine::helpText() const
{
    // The usage line names the command, not the path the program was started through.
    QString text = parser_.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: vantorel [options]"));
    return text;
}

QString CommandLine::versionText()
{
    return QStringLiteral("vantorel %1\n"
                          "Copyright (C) 2026 Vantorel developers.\n"
                          "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QLatin1String(kVersion));
}

}  // namespace vantorel
