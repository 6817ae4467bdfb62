// SPDX-License-Identifier: GPL-3.0-or-later
// The placement store: the window placement restored after loading and saved when the window
// is destroyed, and its INI-file form.
#include "placement/PlacementStore.h"

#include "placement/IniFile.h"
#include "placement/PlacementText.h"
#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "platform/FramePlacement.h"
#include "platform/MainWindowBase.h"
#include "platform/ProgramPath.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace vantorel {
namespace {
constexpr Qt::WindowStates specialStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

bool inNormalState(const QWidget& window) { return !(window.windowState() & specialStates); }

// The state codes: 0 normal, 1 minimized, 2 maximized. Other codes count as normal.
int stateCode(const QWidget& window)
{
    if (window.windowState() & Qt::WindowMinimized) return 1;
    if (window.windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

void setStateCode(QWidget& window, int state)
{
    Qt::WindowStates states = window.windowState() & ~specialStates;
    if (state == 1)
        states |= Qt::WindowMinimized;
    else if (state == 2)
        states |= Qt::WindowMaximized;
    window.setWindowState(states);
}

// The main window carries its own task-bar entry: there is no separate application window
// that minimizing the application would minimize, so for the main window the test is false.
bool isApplicationMainWindow(const QWidget& window)
{
    return qobject_cast<const MainWindowBase*>(&window) && !window.parentWidget();
}
bool applicationWindowMinimized() { return false; }

// Far beyond any screen, and far from overflowing the window system's arithmetic.
constexpr int64_t coordinateLimit = 1 << 20;
int coordinateWithin(int value) { return int(std::clamp<int64_t>(value, -coordinateLimit, coordinateLimit)); }
int sizeWithin(int from, int to) { return int(std::clamp<int64_t>(int64_t{to} - from, 1, coordinateLimit)); }
}  // namespace

PlacementStore::PlacementStore(QWidget* owner) : WindowHook(owner) {}

QWidget* PlacementStore::window() const { return qobject_cast<QWidget*>(parent()); }

void PlacementStore::restoreAfterLoading()
{
    setHookedWindow(window());
    restored_ = false;
    if (keepPlacement) restorePlacement();
    if (!restored_) keepStartPositionOnScreen();
    loading_ = false;
}

// The window's own start position is made for a screen of some size: on a smaller one (or one
// scaled up, as at a scale factor of 2) the window could open mostly off it. It goes to the
// nearest position that shows it whole, by its frame once the window manager has framed it.
void PlacementStore::keepStartPositionOnScreen()
{
    QWidget* f = window();
    if (!f) return;
    const QPoint start = f->pos();
    placeByFrame(*f, [this, start](const QSize& outer) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QPoint whole = primary ? nearestWholePosition(QRect(start, outer), primary->availableGeometry()) : start;
        const QPoint clear = clearOfOthers(whole, outer);
        cascade_ = clear - whole;
        cascadedPlace_ = clear;
        return clear;
    });
}

QPoint PlacementStore::clearOfOthers(QPoint place, const QSize& outer) const
{
    const QList<StandingWindow> others = otherWindows();
    const QScreen* screen = QGuiApplication::screenAt(place);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return place;
    const QRect area = screen->availableGeometry();
    // Without a window manager's frame, Qt's own title bar height stands in.
    const int fallback = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    for (qsizetype step = 0; step < others.size(); ++step) {
        const auto standing = std::find_if(others.begin(), others.end(),
                                           [&](const StandingWindow& other) { return other.place == place; });
        if (standing == others.end()) break;
        const int by = standing->titleBar > 0 ? standing->titleBar : std::max(fallback, 1);
        const QPoint next = place + QPoint(by, by);
        if (!area.contains(QRect(next, outer))) break;
        place = next;
    }
    return place;
}

bool PlacementStore::handleWindowEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == MainWindowBase::windowDestroyEventType()) {
        if (keepPlacement) savePlacement();  // before the window's own handling
    } else if (type == QEvent::Show) {
        // Not noted: a window shown maximized is still in the normal state at this moment.
        placeFrameOnFirstShow();
    } else if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange ||
               type == QEvent::ActivationChange) {
        noteFrame();
    }
    return WindowHook::handleWindowEvent(event);
}

// Runs as the window is shown, before it is mapped: the first time, its position is the
// frame's also for a native window made early and moved or resized since.
void PlacementStore::placeFrameOnFirstShow()
{
    QWidget* f = window();
    if (!frameKnown_ && f && inNormalState(*f)) placeFrameOfNativeWindow(*f);
}

void PlacementStore::holdNormalRectangle()
{
    noteFrame();
    if (!normalOuterKnown_) {
        // Never noted (hidden, or no frame reported yet): the rectangle as queried now.
        const WindowPlacement now = queryPlacement();
        normalOuter_[0] = now.left;
        normalOuter_[1] = now.top;
        normalOuter_[2] = now.right;
        normalOuter_[3] = now.bottom;
        if (const QWidget* f = window()) normalClient_ = f->geometry();
        normalOuterKnown_ = true;
    }
    held_ = true;
}

void PlacementStore::noteFrame()
{
    QWidget* f = window();
    if (held_ || !f || !f->isVisible() || !inNormalState(*f)) return;
    // Just after the window manager takes the window, the frame can be reported before it is
    // sized (a 1x1 frame around the client): a frame never cuts into the client, so wait.
    const QMargins frame = frameMarginsOf(*f);
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) return;
    frame_ = frame;
    frameKnown_ = true;
    const QRect outer = f->frameGeometry();
    windowStands({outer.topLeft(), frame.top()});
    normalOuter_[0] = outer.left();
    normalOuter_[1] = outer.top();
    normalOuter_[2] = outer.left() + outer.width();
    normalOuter_[3] = outer.top() + outer.height();
    normalClient_ = f->geometry();
    normalOuterKnown_ = true;
    // The window manager framed the window after its size was set from the outer rectangle:
    // fit the client in. A resize sends the frame's place as last reported along, and the
    // first reports of a new frame may be from before the manager laid it out (the frame
    // still at 0,0, the client not yet moved into it), which would pin the window there. So
    // wait until the frame is reported where it was asked to be or, should the manager have
    // put it elsewhere, until the window is active: only a window in place is given focus.
    if (pendingOuter_.isValid() && !frame_.isNull() &&
        (outer.topLeft() == pendingOuter_.topLeft() || f->isActiveWindow())) {
        const QSize applied = std::exchange(pendingOuter_, QRect()).size();
        f->resize(applied.shrunkBy(frame_).expandedTo(QSize(1, 1)));
    }
}

QMargins PlacementStore::knownFrame() const
{
    const QWidget* f = window();
    if (f && f->isVisible() && (inNormalState(*f) || !frameKnown_)) return frameMarginsOf(*f);
    return frame_;
}

WindowPlacement PlacementStore::queryPlacement() const
{
    WindowPlacement p;
    const QWidget* f = window();
    if (!f) return p;
    const Qt::WindowStates states = f->windowState();
    p.shown = states & Qt::WindowMinimized   ? WindowPlacement::Minimized
              : states & Qt::WindowMaximized ? WindowPlacement::Maximized
                                             : WindowPlacement::Normal;
    p.minPosition = minPosition_;
    p.maxPosition = maxPosition_;
    // Shown in the normal state, the frame is the rectangle. Otherwise the one last applied or
    // seen in that state still is: while minimized or maximized, and while hidden as long as
    // the window has not been moved or resized since.
    const bool normal = inNormalState(*f);
    QRect client = normal ? f->geometry() : f->normalGeometry();
    if (!client.isValid()) client = f->geometry();
    if (normalOuterKnown_ && (held_ || (!(f->isVisible() && normal) && (!normal || client == normalClient_)))) {
        p.left = normalOuter_[0];
        p.top = normalOuter_[1];
        p.right = normalOuter_[2];
        p.bottom = normalOuter_[3];
        return p;
    }
    const QRect outer = f->isVisible() && normal ? f->frameGeometry() : client.marginsAdded(knownFrame());
    p.left = outer.left();
    p.top = outer.top();
    p.right = outer.left() + outer.width();
    p.bottom = outer.top() + outer.height();
    return p;
}

void PlacementStore::applyPlacement(const WindowPlacement& p)
{
    QWidget* f = window();
    if (!f) return;
    if (p.flags & WindowPlacement::SetMinPosition) minPosition_ = p.minPosition;
    maxPosition_ = p.maxPosition;

    const Qt::WindowStates now = f->windowState();
    Qt::WindowStates final = now & ~specialStates;
    if (p.shown == WindowPlacement::Hidden)
        final = now;  // a hidden window takes its state on when shown
    else if (p.shown == WindowPlacement::Minimized)
        final |= Qt::WindowMinimized;
    else if (p.shown == WindowPlacement::Maximized)
        final |= Qt::WindowMaximized;

    // The rectangle is the normal state's: set it in that state, then take on the final one.
    if (now & specialStates) f->setWindowState(now & ~specialStates);
    const bool frameUnknown = !f->isVisible() && !frameKnown_;
    const QMargins frame = knownFrame();
    // Hand-written numbers may be anything: the window system gets them within its reach.
    const QSize outer(sizeWithin(p.left, p.right), sizeWithin(p.top, p.bottom));
    f->resize(outer.shrunkBy(frame).expandedTo(QSize(1, 1)));
    const QPoint position(coordinateWithin(p.left), coordinateWithin(p.top));
    f->move(position);  // a window's position is its frame's
    if (!f->isVisible()) placeFrameOfNativeWindow(*f);
    pendingOuter_ = frameUnknown ? QRect(position, outer) : QRect();
    normalOuter_[0] = p.left;
    normalOuter_[1] = p.top;
    normalOuter_[2] = p.right;
    normalOuter_[3] = p.bottom;
    normalClient_ = f->geometry();
    normalOuterKnown_ = true;
    if (f->windowState() != final) f->setWindowState(final);

    if (p.shown == WindowPlacement::Hidden) {
        if (f->isVisible()) f->hide();
    } else if (!f->isVisible()) {
        f->show();
    }
}

void PlacementStore::savePlacement()
{
    QWidget* f = window();
    if (!f) return;
    WindowPlacement p = queryPlacement();
    if (cascade_ != QPoint() && QPoint(p.left, p.top) == cascadedPlace_) {
        p.left -= cascade_.x();
        p.top -= cascade_.y();
        p.right -= cascade_.x();
        p.bottom -= cascade_.y();
    }
    int state = p.shown == WindowPlacement::Maximized ? 2 : 0;
    if (isApplicationMainWindow(*f) ? applicationWindowMinimized() : f->isMinimized()) state = 1;
    const std::string text = formatPlacementText({state, p.minPosition.x(), p.minPosition.y(), p.maxPosition.x(),
                                                  p.maxPosition.y(), p.left, p.top, p.right, p.bottom});
    writePlacementText(QString::fromStdString(text));
}

void PlacementStore::restorePlacement()
{
    QWidget* f = window();
    if (!f) return;
    const std::vector<std::string> items = splitPlacementItems(readPlacementText().toStdString());
    if (items.size() != 9) return;

    WindowPlacement p = queryPlacement();
    p.flags = WindowPlacement::SetMinPosition;
    const int state = integerItem(items[0]).value_or(stateCode(*f));
    if (resumeMinimized || state != 1) setStateCode(*f, state);
    if (loading_) p.shown = WindowPlacement::Hidden;  // the still hidden window stays hidden

    // An item that is not an integer leaves its field as queried.
    int* const fields[] = {&p.minPosition.rx(),
                           &p.minPosition.ry(),
                           &p.maxPosition.rx(),
                           &p.maxPosition.ry(),
                           &p.left,
                           &p.top,
                           &p.right,
                           &p.bottom};
    for (size_t i = 0; i < 8; ++i)
        if (const auto value = integerItem(items[i + 1])) *fields[i] = *value;

    // A rectangle off every screen (stored before a change of monitors) would open where it
    // cannot be seen: it comes onto the primary screen instead, its size kept.
    // A window of fixed size (the main window at its zoom factor) opens at its own size, which
    // may be larger than the stored one: the test is made with the larger of the two.
    const QSize stored(sizeWithin(p.left, p.right), sizeWithin(p.top, p.bottom));
    const bool fixedSize = f->minimumSize() == f->maximumSize();
    const QRect outer(QPoint(coordinateWithin(p.left), coordinateWithin(p.top)),
                      fixedSize ? stored.expandedTo(f->size().grownBy(knownFrame())) : stored);
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    QPoint shown = outer.topLeft();
    if (const QScreen* primary = QGuiApplication::primaryScreen(); primary && !meetsAnyArea(outer, areas))
        shown = nearestWholePosition(outer, primary->availableGeometry());
    // Another copy's window there already: this one opens beside it, as window managers
    // cascade; what is stored stays the place it was moved from.
    const QPoint clear = clearOfOthers(shown, outer.size());
    cascade_ = clear - shown;
    cascadedPlace_ = clear;
    if (clear != outer.topLeft()) {
        p.left = clear.x();
        p.top = clear.y();
        p.right = clear.x() + stored.width();
        p.bottom = clear.y() + stored.height();
    }
    applyPlacement(p);
    windowStands({clear, 0});
    restored_ = true;
}

IniPlacementStore::IniPlacementStore(QWidget* owner)
    : PlacementStore(owner), runningPlaces_(std::make_unique<RunningPlaces>(owner ? owner->objectName() : QString()))
{
}

IniPlacementStore::~IniPlacementStore() = default;

QList<StandingWindow> IniPlacementStore::otherWindows() const { return runningPlaces_->others(); }

void IniPlacementStore::windowStands(const StandingWindow& window) { runningPlaces_->tell(window); }

QString IniPlacementStore::iniFilePath() { return changeFileExt(programFilePath(), QStringLiteral(".ini")); }

std::string IniPlacementStore::key() const
{
    const QObject* owner = parent();
    return ((owner ? owner->objectName() : QString()) + QStringLiteral(".Bounds")).toStdString();
}

void IniPlacementStore::writePlacementText(const QString& text)
{
    const QString path = iniFilePath();
    IniFile ini(QFile::encodeName(path).toStdString());
    if (!ini.writeString("Bounds", key(), text.toStdString())) throw iniWriteFailure(path, ini.lastError());
}

Exception iniWriteFailure(const QString& path, int error)
{
    // A full disk or quota is said as for every other file ("ﾃﾞｨｽｸがいっぱいです").
    const int code = inOutCodeFromErrno(error);
    return Exception(QCoreApplication::translate("IniPlacementStore", "%1 に書き込めません").arg(path) +
                     (code == 101 ? QStringLiteral(": ") + inOutMessage(code) : QString()));
}

QString IniPlacementStore::readPlacementText()
{
    const IniFile ini(QFile::encodeName(iniFilePath()).toStdString());
    return QString::fromStdString(ini.readString("Bounds", key(), ""));
}

bool meetsAnyArea(const QRect& outer, const QList<QRect>& areas)
{
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.intersects(outer); });
}

QPoint nearestWholePosition(const QRect& outer, const QRect& area)
{
    // Larger than the area: its top-left corner (with the title bar) in the area's.
    const int x = std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height()));
    return {x, y};
}

QString changeFileExt(const QString& path, const QString& extension)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/'))) return path + extension;
    return path.left(dot) + extension;
}

}  // namespace vantorel
