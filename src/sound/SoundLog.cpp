// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SoundLog.h"

namespace vantorel {

// Only warnings by default: the category's debug lines are for whoever asks for them.
Q_LOGGING_CATEGORY(soundLog, "vantorel.sound", QtWarningMsg)

}  // namespace vantorel
