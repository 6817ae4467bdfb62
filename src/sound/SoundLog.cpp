// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SoundLog.h"

namespace vantorel {

// Info lines only: warnings and errors of the category stay on.
Q_LOGGING_CATEGORY(soundLog, "vantorel.sound", QtWarningMsg)

}  // namespace vantorel
