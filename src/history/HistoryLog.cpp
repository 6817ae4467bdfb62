// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryLog.h"

namespace vantorel {
// Info lines only: warnings and errors of the category stay on.
Q_LOGGING_CATEGORY(historyLog, "vantorel.history", QtWarningMsg)
}  // namespace vantorel
