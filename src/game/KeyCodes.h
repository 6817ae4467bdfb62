// SPDX-License-Identifier: GPL-3.0-or-later
// Qt key events to the key codes the game judges: one number per key, as below.
#pragma once

#include "platform/KeyboardLayout.h"

#include <cstdint>

namespace vantorel {

// The code of a key: letters 65-90 whatever Shift and Caps Lock, Space 32, digits 48-57 from the
// key's position, and so on. A key without a code of its own gets kOtherKey, which is neither 0
// nor a letter, so it can never match a column.
constexpr uint16_t kOtherKey = 255;

// Reads the code of each key from its Qt key and X11 key code (the native scan code).
// Digits come from the key's position, since Shift+1 arrives as "!". Letters come from the
// layout where it types Latin letters (QWERTY, AZERTY, QWERTZ, Dvorak, JIS: the letter on the
// key); a layout of another script (Cyrillic, Greek, Hebrew, ...) gives the letter of a US
// keyboard at the key's position. Some of those layouts put a punctuation mark on a letter
// position (Greek ";" on Q, Hebrew "/" and "'" on Q and W), and some Latin ones a letter of their
// own or punctuation (Dvorak "'" on Q), so which kind of layout is in force comes from the
// keyboard itself (`layout`, see platform/KeyboardLayout.h): the first key after a switch of
// layouts is read right. Where the keyboard cannot tell (Unknown), the reader goes by the script
// of the last letter typed.
class KeyCodeReader {
public:
    uint16_t read(int qtKey, uint32_t nativeScanCode, LetterScript layout = LetterScript::Unknown);

private:
    bool otherScript_ = false;  // the last letter typed was not a Latin one
};

}  // namespace vantorel
