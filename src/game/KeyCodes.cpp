// SPDX-License-Identifier: GPL-3.0-or-later
// One table from Qt keys to the game's key codes (game/KeyCodes.h), and the letter keys by position.
#include "game/KeyCodes.h"

#include <QChar>
#include <Qt>
#include <utility>

namespace vantorel {
namespace {
constexpr std::pair<int, uint16_t> keyTable[] = {
    {Qt::Key_Backspace, keycode::kBackspace},
    {Qt::Key_Tab, keycode::kTab},
    {Qt::Key_Backtab, keycode::kTab},
    {Qt::Key_Clear, keycode::kClear},
    {Qt::Key_Return, keycode::kEnter},
    {Qt::Key_Enter, keycode::kEnter},
    {Qt::Key_Shift, keycode::kShift},
    {Qt::Key_Control, keycode::kControl},
    {Qt::Key_Alt, keycode::kAlt},
    {Qt::Key_AltGr, keycode::kAlt},
    {Qt::Key_Pause, keycode::kPause},
    {Qt::Key_CapsLock, keycode::kCapsLock},
    {Qt::Key_Kana_Shift, keycode::kKana},
    {Qt::Key_Katakana, keycode::kKana},
    {Qt::Key_Hiragana_Katakana, keycode::kKana},
    {Qt::Key_Kanji, keycode::kKanji},
    {Qt::Key_Escape, keycode::kEscape},
    {Qt::Key_Henkan, keycode::kHenkan},
    {Qt::Key_Muhenkan, keycode::kMuhenkan},
    {Qt::Key_Space, keycode::kSpace},
    {Qt::Key_PageUp, keycode::kPageUp},
    {Qt::Key_PageDown, keycode::kPageDown},
    {Qt::Key_End, keycode::kEnd},
    {Qt::Key_Home, keycode::kHome},
    {Qt::Key_Left, keycode::kLeft},
    {Qt::Key_Up, keycode::kUp},
    {Qt::Key_Right, keycode::kRight},
    {Qt::Key_Down, keycode::kDown},
    {Qt::Key_Print, keycode::kPrint},
    {Qt::Key_Insert, keycode::kInsert},
    {Qt::Key_Delete, keycode::kDelete},
    {Qt::Key_Meta, keycode::kSuperLeft},
    {Qt::Key_Super_L, keycode::kSuperLeft},
    {Qt::Key_Super_R, keycode::kSuperRight},
    {Qt::Key_Menu, keycode::kMenu},
    {Qt::Key_NumLock, keycode::kNumLock},
    {Qt::Key_ScrollLock, keycode::kScrollLock},
    {Qt::Key_Semicolon, keycode::kSemicolon},
    {Qt::Key_Colon, keycode::kSemicolon},
    {Qt::Key_Equal, keycode::kEqual},
    {Qt::Key_Plus, keycode::kEqual},
    {Qt::Key_Comma, keycode::kComma},
    {Qt::Key_Less, keycode::kComma},
    {Qt::Key_Minus, keycode::kMinus},
    {Qt::Key_Underscore, keycode::kMinus},
    {Qt::Key_Period, keycode::kPeriod},
    {Qt::Key_Greater, keycode::kPeriod},
    {Qt::Key_Slash, keycode::kSlash},
    {Qt::Key_Question, keycode::kSlash},
    {Qt::Key_QuoteLeft, keycode::kGrave},
    {Qt::Key_AsciiTilde, keycode::kGrave},
    {Qt::Key_At, keycode::kGrave},
    {Qt::Key_BracketLeft, keycode::kBracketLeft},
    {Qt::Key_BraceLeft, keycode::kBracketLeft},
    {Qt::Key_Backslash, keycode::kBackslash},
    {Qt::Key_Bar, keycode::kBackslash},
    {Qt::Key_yen, keycode::kBackslash},
    {Qt::Key_BracketRight, keycode::kBracketRight},
    {Qt::Key_BraceRight, keycode::kBracketRight},
    {Qt::Key_Apostrophe, keycode::kApostrophe},
    {Qt::Key_QuoteDbl, keycode::kApostrophe},
    {Qt::Key_Zenkaku_Hankaku, keycode::kZenkaku},
    {Qt::Key_Zenkaku, keycode::kZenkaku},
    {Qt::Key_Hankaku, keycode::kHankaku},
    {Qt::Key_Eisu_toggle, keycode::kEisu},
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
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint16_t>(keycode::kF1 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : keyTable)
        if (key == qtKey) return code;
    return keycode::kOther;
}

}  // namespace vantorel
