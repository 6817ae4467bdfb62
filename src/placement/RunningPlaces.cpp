// SPDX-License-Identifier: GPL-3.0-or-later
#include "placement/RunningPlaces.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel {
namespace {

// The display the windows show on: the X display or the Wayland socket; none for any other
// platform (offscreen, minimal), whose windows share a screen with no other process's.
QString sharedDisplayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return platform + u':' + qEnvironmentVariable("DISPLAY");
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland:") + qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return QString();
}

// The copies' windows of a display shared with no other process: those of this process.
std::vector<RunningPlaces*>& inProcess()
{
    static std::vector<RunningPlaces*> places;
    return places;
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
}

}  // namespace

RunningPlaces::RunningPlaces(const QString& kind) : RunningPlaces(kind, sharedDisplayName()) {}

RunningPlaces::RunningPlaces(const QString& kind, const QString& display) : kind_(kind)
{
    if (display.isEmpty()) {
        inProcess().push_back(this);
        return;
    }
    // One name per user, display and kind of window, short whatever the display's name.
    const QByteArray key =
        QCryptographicHash::hash((display + u'/' + kind).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    base_ = runtimeFolder() + QStringLiteral("/vantorel-%1-place-%2-").arg(::getuid()).arg(QString::fromLatin1(key));
    for (int slot = 0, tries = 0; slot < kSlots && tries < 4 * kSlots; ++tries) {
        const QByteArray path = QFile::encodeName(slotPath(slot));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;  // the folder cannot be written: no slot at all
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            ++slot;
            continue;
        }
        // A slot's file is removed by the copy that leaves it (or by a reader that finds it held
        // by none): one locked after its removal is taken again under its name.
        struct stat locked {
        }, named{};
        if (::fstat(fd, &locked) != 0 || ::stat(path.constData(), &named) != 0 || locked.st_ino != named.st_ino ||
            locked.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        slot_ = slot;
        fd_ = fd;
        // Nothing told yet: what an earlier holder wrote is not this copy's.
        [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
        return;
    }
}

RunningPlaces::~RunningPlaces()
{
    if (fd_ >= 0) {
        // Removed while still locked, so no file is left behind; the lock goes with the close.
        ::unlink(QFile::encodeName(slotPath(slot_)).constData());
        ::close(fd_);
    }
    auto& here = inProcess();
    here.erase(std::remove(here.begin(), here.end(), this), here.end());
}

bool RunningPlaces::holdsSlot() const
{
    const auto& here = inProcess();
    return fd_ >= 0 || std::find(here.begin(), here.end(), this) != here.end();
}

QString RunningPlaces::slotPath(int slot) const { return base_ + QString::number(slot); }

QList<StandingWindow> RunningPlaces::others() const
{
    QList<StandingWindow> windows;
    for (const RunningPlaces* other : inProcess())
        if (other != this && other->kind_ == kind_ && other->told_) windows.push_back(*other->told_);
    if (fd_ < 0) return windows;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slot == slot_) continue;
        const int fd = ::open(QFile::encodeName(slotPath(slot)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A slot that can be locked is held by no copy: the file of one that was killed, removed.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            ::unlink(QFile::encodeName(slotPath(slot)).constData());
            ::close(fd);
            continue;
        }
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        char text[64] = {};
        const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        int x = 0, y = 0, titleBar = 0;
        if (got > 0 && std::sscanf(text, "%d %d %d", &x, &y, &titleBar) == 3)
            windows.push_back({QPoint(x, y), titleBar});
    }
    return windows;
}

void RunningPlaces::tell(const StandingWindow& window)
{
    // Noted at every move, resize and activation: the same place is not written again.
    if (told_ == window) return;
    told_ = window;
    if (fd_ < 0) return;
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%d %d %d\n", window.place.x(), window.place.y(), window.titleBar);
    // One write at the file's start, over a line of the same form: a reader sees the old line
    // or the new one. Nothing here is worth a message: at worst another copy opens over this one.
    if (::pwrite(fd_, text, size_t(length), 0) != length) return;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, length);
}

}  // namespace vantorel
