// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes that fit a screen: the main window's whole zoom factors and windows kept within the available area.
#pragma once

#include <QMargins>
#include <QSize>

namespace vantorel {

// The zoom factors the window's menu offers: 1 to 4.
constexpr int kMenuZooms = 4;

// The main window's outer size at `zoom`: its client area (`client` at factor 1) times the
// factor, plus `chrome` (the menu bar and the frame, which keep the desktop's size).
QSize zoomedOuterSize(const QSize& client, int zoom, const QSize& chrome);
// Whether the window at `zoom` fits the available area.
bool zoomFits(const QSize& client, int zoom, const QSize& chrome, const QSize& available);
// The factor for a first start: the largest of the menu's at which the window takes at most a
// third of the available width and of its height; 1 where none does.
int firstStartZoom(const QSize& client, const QSize& chrome, const QSize& available);
// The largest whole factor (at least 1, at most `most`) at which `client` fits `area`.
int largestZoomWithin(const QSize& client, const QSize& area, int most);

// A window's client size that keeps the window, its frame around it, within the available area:
// `wanted` where it fits, else shrunk to the area in that direction (never below 1 x 1).
QSize clientSizeWithin(const QSize& wanted, const QMargins& frame, const QSize& available);

}  // namespace vantorel
