// SPDX-License-Identifier: GPL-3.0-or-later
// The surface layer's logging category, "vantorel.surface": which present shows the playfield,
// and why another was left. Off by default; QT_LOGGING_RULES="vantorel.surface=true" shows it.
#pragma once

#include <QLoggingCategory>

namespace vantorel {
Q_DECLARE_LOGGING_CATEGORY(surfaceLog)
}  // namespace vantorel
