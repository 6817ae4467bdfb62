// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts the game draws with: the fontconfig settings it starts with, and the Japanese
// user-interface face with its stand-ins where the face itself is absent.
#pragma once

#include <QLoggingCategory>
#include <string>
#include <vector>

namespace vantorel {

// "vantorel.fonts": which fontconfig settings the game started with, and why (off by default;
// QT_LOGGING_RULES="vantorel.fonts=true" turns it on).
Q_DECLARE_LOGGING_CATEGORY(fontsLog)

// "ＭＳ Ｐゴシック", the face every caption asks for.
inline constexpr const char* kDefaultJapaneseFace = "ＭＳ Ｐゴシック";

// Qt reads every font its fontconfig settings name when it starts, so the game keeps to the
// folders of the fonts it draws with, as the machine it runs on has them. The first start uses
// the system's whole configuration and, once Qt has chosen its faces, keeps their folders in
// $XDG_CACHE_HOME/vantorel/fonts.conf (keepTheGamesFontsForNextStart); a later start points
// fontconfig at that file (FONTCONFIG_FILE) as long as nothing it was made from has changed.
// Nothing when the user has set FONTCONFIG_FILE or FONTCONFIG_PATH. Call before QApplication.
void limitFontsToTheGamesOwn();

// Maps that face onto an installed Japanese proportional gothic (IPA P Gothic first), so
// every caption shows Japanese. Call once after the QApplication exists.
void installJapaneseFontSubstitution();

// After installJapaneseFontSubstitution, on a start that used the system's whole configuration:
// writes the kept settings for the next start (see limitFontsToTheGamesOwn). On a start with the
// kept settings: when the desktop now asks for another interface face than the one they were
// made for (a desktop's font setting, which fontconfig does not see), removes them, so that the
// next start looks again.
void keepTheGamesFontsForNextStart();

// The kept settings, apart for the tests. The text names each folder of fonts, the system's
// rules (its conf.d, which takes in the user's own settings), fontconfig's cache folders, and
// what the answer was made from with its modification time as read now: the configuration
// files and folders, the cache folders (fc-cache writes there whenever fonts come or go) and
// the font files themselves. Empty when a path cannot be written into the file.
struct KeptFonts {
    std::string interfaceFace;  // the face the desktop asked for (QGuiApplication::font())
    std::vector<std::string> fontFolders;
    std::string systemRules;
    std::vector<std::string> cacheFolders;
    std::vector<std::string> madeFrom;
};
std::string keptFontsText(const KeptFonts& kept);
// Empty when the kept settings still hold; else what changed (a path, or "the file's form").
std::string whyKeptFontsAreStale(const std::string& text);
// The interface face the kept settings were made for.
std::string keptInterfaceFace(const std::string& text);
// The kept settings' file: $XDG_CACHE_HOME/vantorel/fonts.conf, or ~/.cache/vantorel/fonts.conf
// when XDG_CACHE_HOME is not an absolute path; empty without either.
std::string keptFontsPath();

}  // namespace vantorel
