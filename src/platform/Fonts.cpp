// SPDX-License-Identifier: GPL-3.0-or-later
// Font substitution for the Japanese default face.
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

void limitFontsToTheGamesOwn()
{
    if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH")) return;
    char program[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return;
    std::string path(program, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return;
    path = path.substr(0, slash + 1) + "fonts.conf";
    std::ifstream file(path);
    if (!file) return;
    std::stringstream text;
    text << file.rdbuf();
    const std::string settings = text.str();
    // Every folder named must be there, or some text would find no font at all.
    bool anyFolder = false;
    // Each pass checks one folder and resumes after its opening tag. Every early return leaves the
    // environment untouched, so one missing folder or unclosed tag rejects the whole file.
    for (size_t at = settings.find("<dir>"); at != std::string::npos; at = settings.find("<dir>", at)) {
        // Skips the five characters of "<dir>", so the path starts at `at` and the next search
        // cannot find the same tag again.
        at += 5;
        const size_t end = settings.find("</dir>", at);
        if (end == std::string::npos) return;
        struct stat folder {};
        if (::stat(settings.substr(at, end - at).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return;
        anyFolder = true;
    }
    // A file that names no folder is ignored, since fontconfig would be left without fonts from
    // it.
    if (anyFolder) ::setenv("FONTCONFIG_FILE", path.c_str(), 1);
}

void installJapaneseFontSubstitution()
{
    const QString face = QString::fromUtf8(kDefaultJapaneseFace);
    if (QFontDatabase::families().contains(face)) return;
    // The order is the preference: Qt tries the substitutes from first to last.
    QFont::insertSubstitutions(face, {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
}

}  // namespace vantorel
