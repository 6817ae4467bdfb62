// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyboardLog.h"

namespace vantorel {
// Info lines only: warnings and errors of the category stay on.
Q_LOGGING_CATEGORY(keyboardLog, "vantorel.keyboard", QtWarningMsg)
}  // namespace vantorel
