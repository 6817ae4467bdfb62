// SPDX-License-Identifier: GPL-3.0-or-later
// Font substitution for the Japanese default face.
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace vantorel {

void installJapaneseFontSubstitution()
{
    const QString face = QString::fromUtf8(kDefaultJapaneseFace);
    if (QFontDatabase::families().contains(face)) return;
    QFont::insertSubstitutions(face, {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
}

}  // namespace vantorel
