// SPDX-License-Identifier: GPL-3.0-or-later
// Qt key events to the key codes the game judges: one number per key, as below.
#pragma once

#include "platform/KeyboardLayout.h"

#include <cstdint>

namespace vantorel {

// The code of a key: letters 'A'-'Z' whatever Shift and Caps Lock, digits '0'-'9' from the key's
// position, and the named keys below. These are the numbers of the old Windows virtual keys
// (VK_BACK, VK_OEM_1, ...) because the driver's scripts (`key CODE`) and the wrong-key codes
// stored in the history name keys by them.
namespace keycode {
constexpr uint16_t kBackspace = 8;
constexpr uint16_t kTab = 9;
constexpr uint16_t kClear = 12;
constexpr uint16_t kEnter = 13;
constexpr uint16_t kShift = 16;
constexpr uint16_t kControl = 17;
constexpr uint16_t kAlt = 18;
constexpr uint16_t kPause = 19;
constexpr uint16_t kCapsLock = 20;
constexpr uint16_t kKana = 21;
constexpr uint16_t kKanji = 25;
constexpr uint16_t kEscape = 27;
constexpr uint16_t kHenkan = 28;
constexpr uint16_t kMuhenkan = 29;
constexpr uint16_t kSpace = 32;
constexpr uint16_t kPageUp = 33;
constexpr uint16_t kPageDown = 34;
constexpr uint16_t kEnd = 35;
constexpr uint16_t kHome = 36;
constexpr uint16_t kLeft = 37;
constexpr uint16_t kUp = 38;
constexpr uint16_t kRight = 39;
constexpr uint16_t kDown = 40;
constexpr uint16_t kPrint = 44;
constexpr uint16_t kInsert = 45;
constexpr uint16_t kDelete = 46;
constexpr uint16_t kSuperLeft = 91;
constexpr uint16_t kSuperRight = 92;
constexpr uint16_t kMenu = 93;
constexpr uint16_t kF1 = 112;
constexpr uint16_t kF2 = 113;
constexpr uint16_t kF3 = 114;
constexpr uint16_t kF4 = 115;
constexpr uint16_t kF5 = 116;
constexpr uint16_t kF6 = 117;
constexpr uint16_t kF7 = 118;
constexpr uint16_t kF8 = 119;
constexpr uint16_t kF9 = 120;
constexpr uint16_t kF10 = 121;
constexpr uint16_t kF11 = 122;
constexpr uint16_t kF12 = 123;  // F13 ... F24 follow, up to 135
constexpr uint16_t kNumLock = 144;
constexpr uint16_t kScrollLock = 145;
constexpr uint16_t kSemicolon = 186;  // ; and :
constexpr uint16_t kEqual = 187;      // = and +
constexpr uint16_t kComma = 188;      // , and <
constexpr uint16_t kMinus = 189;      // - and _
constexpr uint16_t kPeriod = 190;     // . and >
constexpr uint16_t kSlash = 191;      // / and ?
constexpr uint16_t kGrave = 192;      // ` and ~ (@ on a JIS keyboard)
constexpr uint16_t kBracketLeft = 219;
constexpr uint16_t kBackslash = 220;  // \ and | (and the yen key)
constexpr uint16_t kBracketRight = 221;
constexpr uint16_t kApostrophe = 222;
constexpr uint16_t kEisu = 240;
constexpr uint16_t kZenkaku = 243;
constexpr uint16_t kHankaku = 244;
// A key without a code of its own: neither 0 nor a letter, so it can never match a column.
constexpr uint16_t kOther = 255;
}  // namespace keycode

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
