// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/SurfaceLog.h"

namespace vantorel {
// Info lines only: warnings and errors of the category stay on.
Q_LOGGING_CATEGORY(surfaceLog, "vantorel.surface", QtWarningMsg)
}  // namespace vantorel
