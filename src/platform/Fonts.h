// SPDX-License-Identifier: GPL-3.0-or-later
// The Japanese user-interface face and its stand-in where the face itself is absent.
#pragma once

namespace vantorel {

// "ＭＳ Ｐゴシック", the face every caption asks for.
inline constexpr const char* kDefaultJapaneseFace = "ＭＳ Ｐゴシック";

// Points fontconfig at fonts.conf beside the program's real file (FONTCONFIG_FILE), which keeps
// only the folders of the fonts the game draws with, so Qt's start reads a handful of fonts,
// not every font of the system. Nothing when the user has set FONTCONFIG_FILE or
// FONTCONFIG_PATH, when there is no such file, or when a folder it names is missing (a font
// package removed since). Call before QApplication.
void limitFontsToTheGamesOwn();

// Maps that face onto an installed Japanese proportional gothic (IPA P Gothic first), so
// every caption shows Japanese. Call once after the QApplication exists.
void installJapaneseFontSubstitution();

}  // namespace vantorel
