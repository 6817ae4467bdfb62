// SPDX-License-Identifier: GPL-3.0-or-later
// Which script the keyboard's current layout writes on its letter keys, read from the X keyboard.
#pragma once

#include <cstdint>

namespace vantorel {

// What the keys in the letter positions of the current layout produce: Latin letters (QWERTY,
// AZERTY, Dvorak, ...), the letters of another script (Russian, Greek, Hebrew, ...), or not
// known (no X keyboard: Qt's offscreen or Wayland platform).
enum class LetterScript { Unknown, Latin, Other };

// The script of the layout in force for a key event, from the X keyboard's keymap and the group
// that the event's X state (Qt's native modifiers) carries in its bits 13 and 14. The keymap is
// read at the first call and again after the X server says it changed (a layout switch with
// setxkbmap, a new keyboard). Unknown without an X connection.
LetterScript currentLetterScript(uint32_t x11State);

// The answer currentLetterScript gives instead of asking the X keyboard, for a keyboard played
// without one (the scripted driver); Unknown hands back to the X keyboard.
void setLetterScriptOverride(LetterScript script);

}  // namespace vantorel
