// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon: the window, application and About box picture.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace vantorel {

// The sizes of the stored renderings of the icon's design besides its 32 x 32 picture
// ("vantorel-<size>.png"): those a desktop asks for, for its menus, task switcher and dock.
inline constexpr int kIconRenderings[] = {16, 24, 48, 64, 128, 256};

// The stored icon with its 32 x 32 picture and a rendering of the same design at each size of
// kIconRenderings.
QIcon programIcon();
// The 32 x 32, 16-colour picture.
QPixmap programIconPixmap();

// Decodes the first picture of an .ico file (uncompressed DIB with its transparency mask) with
// our own bitmap reader; raises an Exception for anything malformed.
QImage readIconFile(const QByteArray& bytes);

}  // namespace vantorel
