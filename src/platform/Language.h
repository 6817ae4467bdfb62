// SPDX-License-Identifier: GPL-3.0-or-later
// The language the game speaks: Japanese of its own, or one whose translation is built in.
#pragma once

#include <QString>
#include <QStringList>

namespace vantorel {

// The game's own language, that of every source text.
inline constexpr const char* kOwnLanguage = "ja";

// The languages the game speaks: "ja", then each translation built in (":/i18n/vantorel_<code>.qm").
QStringList spokenLanguages();

// The desktop's user-interface languages in order of preference (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, as Qt reads them), as "en-US" or "en". None under a C or POSIX locale: there a program
// speaks its own texts, and LANGUAGE is ignored, as gettext does.
QStringList desktopLanguages();

// The language to speak: `requested` when the game speaks it; otherwise the first desktop language
// it speaks, by its whole name ("pt_BR" for "pt-BR") or by its language part ("en" for "en-GB");
// Japanese when none.
QString chooseLanguage(const QStringList& desktop, const QString& requested, const QStringList& spoken);

// Loads and installs the translation of `language` (none for Japanese), once per process, and
// makes it the current language. False, with Japanese kept, when no such translation is built in.
// Needs a QCoreApplication.
bool useLanguage(const QString& language);

// The language useLanguage() made current; "ja" before any.
QString currentLanguage();

}  // namespace vantorel
