// SPDX-License-Identifier: GPL-3.0-or-later
// Qt key events to the key codes the game judges: one number per key, as below.
#pragma once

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
// position (Greek ";" on Q, Hebrew "/" and "'" on Q and W), so the reader remembers which kind
// of layout the last letter came from.
class KeyCodeReader {
public:
    uint16_t read(int qtKey, uint32_t nativeScanCode);

private:
    bool otherScript_ = false;  // the last letter typed was not a Latin one
};

}  // namespace vantorel
