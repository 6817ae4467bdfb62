// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of the windows kept in the INI file beside the program, apart from the stored placement.
#pragma once

#include <QRect>
#include <optional>

namespace vantorel {

// The main window's zoom factor: section "Window", key "Zoom", a whole number from 1 to `most`.
// None when the file, the key or a valid number is missing (an INI file of an older copy).
std::optional<int> readStoredZoom(int most);
// Each store raises iniWriteFailure when the file cannot be written.
void storeZoom(int zoom);

// The results window: section "Results", key "Geometry", "x,y,width,height" (the frame's
// top-left corner and the client size). None unless four integers with a positive size.
std::optional<QRect> readResultsGeometry();
void storeResultsGeometry(const QRect& geometry);

}  // namespace vantorel
