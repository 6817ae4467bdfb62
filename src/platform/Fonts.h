// SPDX-License-Identifier: GPL-3.0-or-later
// The Japanese user-interface face and its stand-in where the face itself is absent.
#pragma once

namespace vantorel {

// "ＭＳ Ｐゴシック", the face every caption asks for.
inline constexpr const char* kDefaultJapaneseFace = "ＭＳ Ｐゴシック";

// Maps that face onto an installed Japanese proportional gothic (IPA P Gothic first), so
// every caption shows Japanese. Call once after the QApplication exists.
void installJapaneseFontSubstitution();

}  // namespace vantorel
