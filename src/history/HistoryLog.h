// SPDX-License-Identifier: GPL-3.0-or-later
// The history layer's logging category, "vantorel.history": what the SQLite file guard refused,
// which file was set aside and why, and each other way taken when the first did not serve. Off
// by default; QT_LOGGING_RULES="vantorel.history=true" shows it.
#pragma once

#include <QLoggingCategory>

namespace vantorel {
Q_DECLARE_LOGGING_CATEGORY(historyLog)
}  // namespace vantorel
