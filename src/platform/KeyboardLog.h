// SPDX-License-Identifier: GPL-3.0-or-later
// The logging category "vantorel.keyboard": which way the keyboard's script is told (the X
// keyboard's keymap, the last letter typed, the driver) and why. Off by default;
// QT_LOGGING_RULES="vantorel.keyboard=true" (or "vantorel.*=true") turns it on.
#pragma once

#include <QLoggingCategory>

namespace vantorel {
Q_DECLARE_LOGGING_CATEGORY(keyboardLog)
}
