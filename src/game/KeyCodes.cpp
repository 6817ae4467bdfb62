// SPDX-License-Identifier: GPL-3.0-or-later
// One table from Qt keys to the game's key codes, and the letter keys by position.
#include "game/KeyCodes.h"

#include <QChar>
#include <Qt>
#include <utility>

namespace vantorel {
namespace {
constexpr std::pair<int, uint16_t> keyTable[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Kana_Shift, 21},
    {Qt::Key_Katakana, 21},
    {Qt::Key_Hiragana_Katakana, 21},
    {Qt::Key_Kanji, 25},
    {Qt::Key_Escape, 27},
    {Qt::Key_Henkan, 28},
    {Qt::Key_Muhenkan, 29},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_At, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_yen, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Zenkaku_Hankaku, 243},
    {Qt::Key_Zenkaku, 243},
    {Qt::Key_Hankaku, 244},
    {Qt::Key_Eisu_toggle, 240},
};

// X11 key codes 10 ... 19 are the digit row "1" ... "9", "0" on every layout.
uint16_t digitFromScanCode(uint32_t scanCode)
{
    if (scanCode >= 10 && scanCode <= 18) return static_cast<uint16_t>('1' + (scanCode - 10));
    if (scanCode == 19) return '0';
    return 0;
}

// The script of the character a Qt key stands for: Latin, another one, or none (punctuation,
// symbols and keys without a character, such as Shift or F1).
enum class Script { None, Latin, Other };

Script scriptOf(int qtKey)
{
    // A Qt key up to U+10FFFF is the key's character in upper case; named keys lie far above.
    if (qtKey <= 0 || qtKey > 0x10FFFF) return Script::None;
    const auto ch = static_cast<char32_t>(qtKey);
    if (!QChar::isLetter(ch) && !QChar::isMark(ch)) return Script::None;
    switch (QChar::script(ch)) {
    case QChar::Script_Latin: return Script::Latin;
    case QChar::Script_Common:
    case QChar::Script_Inherited: return Script::None;
    default: return Script::Other;
    }
}

// The letter of a US keyboard at an X11 key code, or 0 where that key is not a letter.
uint16_t usLetterAt(uint32_t scanCode)
{
    // The three letter rows of a pc105 keyboard, X11 key codes 24-33, 38-46 and 52-58.
    static constexpr char top[] = "QWERTYUIOP", middle[] = "ASDFGHJKL", bottom[] = "ZXCVBNM";
    if (scanCode >= 24 && scanCode <= 33) return static_cast<uint16_t>(top[scanCode - 24]);
    if (scanCode >= 38 && scanCode <= 46) return static_cast<uint16_t>(middle[scanCode - 38]);
    if (scanCode >= 52 && scanCode <= 58) return static_cast<uint16_t>(bottom[scanCode - 52]);
    return 0;
}
}  // namespace

uint16_t KeyCodeReader::read(int qtKey, uint32_t nativeScanCode, LetterScript layout)
{
    if (const uint16_t digit = digitFromScanCode(nativeScanCode)) return digit;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        otherScript_ = false;
        return static_cast<uint16_t>(qtKey);
    }
    const Script script = scriptOf(qtKey);
    if (script != Script::None) otherScript_ = script == Script::Other;
    const bool otherScript = layout == LetterScript::Unknown ? otherScript_ : layout == LetterScript::Other;
    if (otherScript)
        if (const uint16_t letter = usLetterAt(nativeScanCode)) return letter;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint16_t>(112 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : keyTable)
        if (key == qtKey) return code;
    return kOtherKey;
}

}  // namespace vantorel
