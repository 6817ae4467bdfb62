// SPDX-License-Identifier: GPL-3.0-or-later
// The fontconfig settings the game starts with, and the font substitution for the Japanese
// default face.
#include "platform/Fonts.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

Q_LOGGING_CATEGORY(fontsLog, "vantorel.fonts", QtWarningMsg)

namespace {

// The faces that stand in for the default face, best first: IPA P Gothic is the one the
// package's fonts-ipafont-gothic brings.
const QStringList& japaneseStandIns()
{
    static const QStringList faces{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                   QStringLiteral("IPAGothic"),  QStringLiteral("Noto Sans CJK JP"),
                                   QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")};
    return faces;
}

// Whether this start should write the kept settings once Qt has chosen its faces.
bool keepAfterStart = false;
// The kept settings this start uses, if any, and the interface face they were made for.
std::string keptInUse;
std::string keptFace;

constexpr const char* kMadeFromLine = "made-from";
constexpr const char* kInterfaceFaceLine = "interface-face ";

// A path's modification time to the nanosecond, or "-" for a path that is not there.
std::string stamp(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return "-";
    return std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

// A path can go into the file when it is absolute UTF-8 text without line breaks and without
// "--" (which would end the comment that holds the modification times).
bool keepable(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.find("--") != std::string::npos) return false;
    for (const unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return false;
    const QByteArray bytes = QByteArray::fromStdString(path);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::vector<std::string> fromList(FcStrList* list)
{
    std::vector<std::string> paths;
    if (!list) return paths;
    while (FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
    return paths;
}

// The files of every style of FAMILY, as fontconfig lists them.
std::vector<std::string> filesOfFamily(FcConfig* config, const QString& family)
{
    std::vector<std::string> files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

// The file of the font fontconfig gives for NAME ("sans-serif:lang=ja"), when it covers LANGUAGE.
std::string matchingFile(FcConfig* config, const char* name, const char* language)
{
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) return found;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcLangSet* languages = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
            FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) != FcLangDifferentLang)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The folder that holds the user's own configuration ($XDG_CONFIG_HOME or ~/.config).
std::string userConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

bool writeFileInPlace(const std::string& path, const std::string& text, std::string& error)
{
    const std::string folder = folderOf(path);
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    bool written = true;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    if (!written) error = temporary + ": " + std::strerror(errno);
    if (::close(fd) != 0 && written) {
        error = temporary + ": " + std::strerror(errno);
        written = false;
    }
    // Renamed into place, so a second copy of the game starting meanwhile reads all or nothing.
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        written = false;
    }
    if (!written) ::unlink(temporary.c_str());
    return written;
}

std::vector<std::string> foldersIn(const std::string& text)
{
    std::vector<std::string> folders;
    for (size_t at = text.find("<dir>"); at != std::string::npos; at = text.find("<dir>", at)) {
        at += 5;
        const size_t end = text.find("</dir>", at);
        if (end == std::string::npos) break;
        folders.push_back(text.substr(at, end - at));
    }
    return folders;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
    return out;
}

}  // namespace

std::string keptFontsPath()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/vantorel/fonts.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/vantorel/fonts.conf";
    return {};
}

std::string keptFontsText(const KeptFonts& kept)
{
    std::vector<const std::string*> all;
    for (const auto* paths : {&kept.fontFolders, &kept.cacheFolders, &kept.madeFrom})
        for (const std::string& path : *paths) all.push_back(&path);
    all.push_back(&kept.systemRules);
    for (const std::string* path : all)
        if (!keepable(*path)) return {};
    if (kept.interfaceFace.find("--") != std::string::npos || kept.interfaceFace.find('\n') != std::string::npos)
        return {};
    if (kept.fontFolders.empty()) return {};

    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<!-- Vantorel's fontconfig settings, written by the game on a start with the system's whole\n"
                       "     configuration: only the folders of the fonts it drew with, and the system's own rules,\n"
                       "     so that Qt reads a handful of fonts at start-up. The game uses this file while none of\n"
                       "     the paths below has changed since (modification time, or \"-\" for a missing path);\n"
                       "     otherwise it starts with the whole configuration and writes the file again.\n";
    text += kInterfaceFaceLine + kept.interfaceFace + "\n";
    text += kMadeFromLine;
    text += "\n";
    for (const std::string& path : kept.madeFrom) text += stamp(path) + " " + path + "\n";
    text += "-->\n<fontconfig>\n";
    for (const std::string& folder : kept.fontFolders) text += "  <dir>" + escaped(folder) + "</dir>\n";
    text += "  <include ignore_missing=\"yes\">" + escaped(kept.systemRules) + "</include>\n";
    for (const std::string& folder : kept.cacheFolders) text += "  <cachedir>" + escaped(folder) + "</cachedir>\n";
    text += "</fontconfig>\n";
    return text;
}

std::string whyKeptFontsAreStale(const std::string& text)
{
    const size_t start = text.find(std::string("\n") + kMadeFromLine + "\n");
    const size_t end = text.find("\n-->\n", start == std::string::npos ? 0 : start);
    if (start == std::string::npos || end == std::string::npos || text.find("</fontconfig>") == std::string::npos)
        return "the file's form";
    const size_t begin = start + 2 + std::strlen(kMadeFromLine);
    std::istringstream lines(text.substr(begin, end - begin));
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        if (space == std::string::npos) return "the file's form";
        const std::string path = line.substr(space + 1);
        if (stamp(path) != line.substr(0, space)) return path;
        any = true;
    }
    return any ? std::string() : "the file's form";
}

std::string keptInterfaceFace(const std::string& text)
{
    const size_t start = text.find(std::string("\n") + kInterfaceFaceLine);
    if (start == std::string::npos) return {};
    const size_t begin = start + 1 + std::strlen(kInterfaceFaceLine);
    return text.substr(begin, text.find('\n', begin) - begin);
}

void limitFontsToTheGamesOwn()
{
    QElapsedTimer took;
    took.start();
    keepAfterStart = false;
    keptInUse.clear();
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
        if (const char* value = std::getenv(variable)) {
            qCInfo(fontsLog, "%s=%s is set: fontconfig's settings as the user chose them", variable, value);
            return;
        }
    const std::string path = keptFontsPath();
    if (path.empty()) {
        qCInfo(fontsLog, "neither XDG_CACHE_HOME nor HOME is set: the system's whole font configuration");
        return;
    }
    std::ifstream file(path);
    if (!file) {
        qCInfo(fontsLog, "no %s yet: the system's whole font configuration, kept for the next start", path.c_str());
        keepAfterStart = true;
        return;
    }
    std::stringstream read;
    read << file.rdbuf();
    const std::string text = read.str();
    const std::string why = whyKeptFontsAreStale(text);
    if (!why.empty()) {
        qCInfo(fontsLog, "%s is out of date (%s has changed): the system's whole font configuration, kept anew",
               path.c_str(), why.c_str());
        keepAfterStart = true;
        return;
    }
    ::setenv("FONTCONFIG_FILE", path.c_str(), 1);
    keptInUse = path;
    keptFace = keptInterfaceFace(text);
    qCInfo(fontsLog, "the fonts kept in %s (checked in %.2f ms): %s", path.c_str(), took.nsecsElapsed() / 1e6,
           joined(foldersIn(text)).c_str());
}

void installJapaneseFontSubstitution()
{
    const QString face = QString::fromUtf8(kDefaultJapaneseFace);
    if (QFontDatabase::families().contains(face)) return;
    QFont::insertSubstitutions(face, japaneseStandIns());
}

void keepTheGamesFontsForNextStart()
{
    if (!keptInUse.empty()) {
        const std::string asked = QGuiApplication::font().family().toStdString();
        if (asked != keptFace) {
            qCInfo(fontsLog,
                   "the desktop asks for the face %s now (the kept fonts are for %s): the next start looks again",
                   asked.c_str(), keptFace.c_str());
            ::unlink(keptInUse.c_str());
        }
        keptInUse.clear();
    }
    if (!keepAfterStart) return;
    keepAfterStart = false;
    QElapsedTimer took;
    took.start();
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return;
    // The faces Qt has chosen: the captions' Japanese face and the user interface's own, each
    // with all its styles, and the face fontconfig gives for Japanese text in a sans-serif one.
    const QString japanese = QFontInfo(QFont(QString::fromUtf8(kDefaultJapaneseFace))).family();
    const QString interface = QFontInfo(QGuiApplication::font()).family();
    std::vector<std::string> files = filesOfFamily(config, japanese);
    if (files.empty() || !QFontDatabase::writingSystems(japanese).contains(QFontDatabase::Japanese)) {
        qCInfo(fontsLog, "no Japanese face (the captions get %s): nothing kept, the next start looks again",
               qPrintable(japanese));
        return;
    }
    for (const std::string& file : filesOfFamily(config, interface)) files.push_back(file);
    if (const std::string file = matchingFile(config, "sans-serif:lang=ja", "ja"); !file.empty()) files.push_back(file);

    KeptFonts kept;
    kept.interfaceFace = QGuiApplication::font().family().toStdString();
    std::set<std::string> seen;
    for (std::string& file : files) {
        // A link (Debian's alternatives, such as fonts-japanese-gothic.ttf) by the file it leads
        // to, so that its folder is the font package's own and not a whole tree of fonts.
        file = realPath(file);
        if (!seen.insert(file).second) continue;
        kept.madeFrom.push_back(file);
        const std::string folder = folderOf(file);
        if (std::find(kept.fontFolders.begin(), kept.fontFolders.end(), folder) == kept.fontFolders.end())
            kept.fontFolders.push_back(folder);
    }
    std::string systemFile = "/etc/fonts/fonts.conf";
    if (FcChar8* name = FcConfigFilename(nullptr)) {
        systemFile = reinterpret_cast<const char*>(name);
        FcStrFree(name);
    }
    kept.systemRules = folderOf(systemFile) + "/conf.d";
    kept.cacheFolders = fromList(FcConfigGetCacheDirs(config));
    // What the answer was made from: every configuration file read and its folder, the user's
    // own settings (there or not), every folder fonts are installed in (a font added or taken away
    // changes its folder), the cache folders.
    std::vector<std::string> watched = fromList(FcConfigGetConfigFiles(config));
    for (const std::string& configFile : std::vector<std::string>(watched)) watched.push_back(folderOf(configFile));
    watched.push_back(systemFile);
    watched.push_back(kept.systemRules);
    if (const std::string user = userConfigFolder(); !user.empty())
        for (const char* name : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
            watched.push_back(user + name);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        for (const char* name : {"/.fonts.conf", "/.fonts.conf.d"}) watched.push_back(home + std::string(name));
    for (const std::string& folder : fromList(FcConfigGetConfigDirs(config))) watched.push_back(folder);
    for (const std::string& folder : fromList(FcConfigGetFontDirs(config))) watched.push_back(folder);
    for (const std::string& folder : kept.cacheFolders) watched.push_back(folder);
    for (std::string& path : watched)
        if (seen.insert(path).second) kept.madeFrom.push_back(path);

    const std::string path = keptFontsPath();
    const std::string text = keptFontsText(kept);
    std::string error;
    if (text.empty())
        qCInfo(fontsLog, "a path cannot be written into %s: nothing kept", path.c_str());
    else if (!writeFileInPlace(path, text, error))
        qCInfo(fontsLog, "cannot keep the fonts (%s): the next start uses the whole configuration too", error.c_str());
    else
        qCInfo(fontsLog, "kept %s for the next start (captions %s, interface %s; %.1f ms): %s", path.c_str(),
               qPrintable(japanese), qPrintable(interface), took.nsecsElapsed() / 1e6,
               joined(kept.fontFolders).c_str());
}

}  // namespace vantorel
