// SPDX-License-Identifier: GPL-3.0-or-later
// The sound layer's logging category, "vantorel.sound": off by default;
// QT_LOGGING_RULES="vantorel.sound=true" shows what the sound threads were given.
#pragma once

#include <QLoggingCategory>

namespace vantorel {

Q_DECLARE_LOGGING_CATEGORY(soundLog)

}  // namespace vantorel
