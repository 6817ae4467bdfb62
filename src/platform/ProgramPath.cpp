// SPDX-License-Identifier: GPL-3.0-or-later
// The program file's path as it was started.
#include "platform/ProgramPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {
namespace {
// Works out where the program was started from, using argv[0] and the directory of that moment.
// setProgramArgv0() stores both in startInfo(), and programFilePath() reads them at each call, so
// a later change of directory does not alter a path built from them. The search stops at the first
// source that yields a path: argv[0] with a slash, then PATH, then Qt.
struct StartInfo {
    bool set = false;
    std::string argv0;
    std::string startDirectory;
};

StartInfo& startInfo()
{
    static StartInfo info;
    return info;
}

std::string currentDirectory()
{
    std::string buffer(4096, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer is too small, so it is doubled and tried again; after any other
        // error the root stands in.
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// "dir" + "/" + "name", dropping "./" steps and doubled slashes but keeping "..": a lexical
// ".." would be wrong behind a symbolic link.
std::string joined(const std::string& directory, const std::string& name)
{
    // `name` must not be empty, as front() is read; both callers see to that. An absolute name
    // ignores `directory`.
    const std::string whole = name.front() == '/' ? name : directory + "/" + name;
    std::string out;
    size_t p = 0;
    while (p < whole.size()) {
        const size_t slash = whole.find('/', p);
        const size_t end = slash == std::string::npos ? whole.size() : slash;
        const std::string part = whole.substr(p, end - p);
        // "/home/u" with "./bin//game" becomes "/home/u/bin/game": the "." and the empty part
        // between the slashes add nothing.
        if (!part.empty() && part != ".") out += "/" + part;
        p = end + 1;
    }
    return out.empty() ? "/" : out;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    // A folder can have the execute bit too, so only a regular file counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

void setProgramArgv0(const char* argv0)
{
    StartInfo& info = startInfo();
    info.set = true;
    info.argv0 = argv0 ? argv0 : "";
    info.startDirectory = currentDirectory();
}

QString programFilePath()
{
    const StartInfo& info = startInfo();
    std::string argv0 = info.argv0;
    std::string startDirectory = info.startDirectory;
    if (!info.set) {
        const QStringList arguments = QCoreApplication::arguments();
        if (!arguments.isEmpty()) argv0 = QFile::encodeName(arguments.front()).toStdString();
        startDirectory = currentDirectory();
    }

    if (!argv0.empty()) {
        if (argv0.find('/') != std::string::npos) {
            // Returned without checking that the file exists.
            return QFile::decodeName(joined(startDirectory, argv0).c_str());
        } else if (const char* searchPath = ::getenv("PATH")) {
            const std::string entries = searchPath;
            size_t p = 0;
            for (;;) {
                const size_t colon = entries.find(':', p);
                std::string directory = entries.substr(p, colon == std::string::npos ? std::string::npos : colon - p);
                // An empty entry stands for the current directory.
                if (directory.empty()) directory = ".";
                // A relative PATH entry is taken from the start-up directory: "bin" under
                // "/home/u" gives "/home/u/bin/game".
                const std::string path = joined(startDirectory, directory + "/" + argv0);
                if (isExecutableFile(path)) return QFile::decodeName(path.c_str());
                if (colon == std::string::npos) break;
                p = colon + 1;
            }
        }
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

}  // namespace vantorel
