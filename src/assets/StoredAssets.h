// SPDX-License-Identifier: GPL-3.0-or-later
// Access to the pictures, sounds and icon stored with the program.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantorel {

// The bytes of one stored asset (a file of src/assets); raises an Exception if missing.
QByteArray storedAsset(const QString& fileName);

}  // namespace vantorel
