// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the language from the desktop's and installing its translation.
#include "platform/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace vantorel {
namespace {
// Finds the translations built into the resources, picks a language and installs it.
// chooseLanguage() works only on the lists it is given, so it needs neither the resources nor the
// desktop. The one shared state is the string behind current(), which useLanguage() changes only
// after a translator has loaded and been installed.
const QString kTranslationFolder = QStringLiteral(":/i18n");

QString& current()
{
    static QString language = QString::fromLatin1(kOwnLanguage);
    return language;
}

QString translationFile(const QString& language)
{
    return kTranslationFolder + QStringLiteral("/vantorel_") + language + QStringLiteral(".qm");
}
}  // namespace

QStringList spokenLanguages()
{
    QStringList languages{QString::fromLatin1(kOwnLanguage)};
    const QStringList files =
        QDir(kTranslationFolder).entryList({QStringLiteral("vantorel_*.qm")}, QDir::Files, QDir::Name);
    // Cuts the 9 characters of "vantorel_" and the 3 of ".qm": "vantorel_pt_BR.qm" has 17, leaving
    // the 5 of "pt_BR".
    for (const QString& file : files) languages.append(file.mid(9, file.size() - 9 - 3));
    return languages;
}

QStringList desktopLanguages()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return {};
    return system.uiLanguages();
}

QString chooseLanguage(const QStringList& desktop, const QString& requested, const QStringList& spoken)
{
    if (!requested.isEmpty() && spoken.contains(requested)) return requested;
    for (QString name : desktop) {
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (spoken.contains(name)) return name;
        // The whole name was tried first, so "pt_BR" wins over "pt"; "en_GB" falls back to "en"
        // before the next desktop language is looked at.
        const QString part = name.section(QLatin1Char('_'), 0, 0).toLower();
        if (spoken.contains(part)) return part;
    }
    return QString::fromLatin1(kOwnLanguage);
}

bool useLanguage(const QString& language)
{
    if (language == QLatin1String(kOwnLanguage)) return true;
    // With one translation installed, asking for it again succeeds without a second translator,
    // and a different one is refused.
    if (current() != QLatin1String(kOwnLanguage)) return current() == language;
    // Owned by the application: it lives as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(translationFile(language)) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    current() = language;
    return true;
}

QString currentLanguage() { return current(); }

}  // namespace vantorel
