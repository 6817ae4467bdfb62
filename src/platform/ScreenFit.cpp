// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes that fit a screen: zoom factors for the available area and clamped window sizes.
#include "platform/ScreenFit.h"

#include <algorithm>

namespace vantorel {

// Computes zoom factors and window sizes from plain sizes, without asking the screen itself. The
// zoom tests share this sum, in which only the client area is multiplied.
QSize zoomedOuterSize(const QSize& client, int zoom, const QSize& chrome) { return client * zoom + chrome; }

bool zoomFits(const QSize& client, int zoom, const QSize& chrome, const QSize& available)
{
    const QSize outer = zoomedOuterSize(client, zoom, chrome);
    return outer.width() <= available.width() && outer.height() <= available.height();
}

int firstStartZoom(const QSize& client, const QSize& chrome, const QSize& available)
{
    const QSize third(available.width() / 3, available.height() / 3);
    int zoom = 1;
    for (int z = 2; z <= kMenuZooms; ++z)
        if (zoomFits(client, z, chrome, third)) zoom = z;
    return zoom;
}

int largestZoomWithin(const QSize& client, const QSize& area, int most)
{
    // An empty client would divide by zero below.
    if (client.isEmpty()) return 1;
    const int across = area.width() / client.width();
    const int down = area.height() / client.height();
    // A 320 x 240 client in 1000 x 700 gives 3 across and 2 down, so 2. The inner max keeps
    // clamp's upper bound from falling below its lower one.
    return std::clamp(std::min(across, down), 1, std::max(1, most));
}

QSize clientSizeWithin(const QSize& wanted, const QMargins& frame, const QSize& available)
{
    const QSize room = available.shrunkBy(frame);
    // Growing comes last, so a frame larger than the area still leaves 1 x 1.
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

}  // namespace vantorel
