// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon: the window, application and About box picture.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace vantorel {

// The stored icon with its 32 x 32 picture and a 256 x 256 rendering for large views.
QIcon programIcon();
// The 32 x 32, 16-colour picture.
QPixmap programIconPixmap();

// Decodes the first picture of an .ico file (uncompressed DIB with its transparency mask) with
// our own bitmap reader; raises an Exception for anything malformed.
QImage readIconFile(const QByteArray& bytes);

}  // namespace vantorel
