// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's keyboard: key names, X11 key codes, and the symbols of the US and Russian layouts.
#include "replay/PcKeyboard.h"

#include "game/KeyCodes.h"

#include <QChar>
#include <Qt>
#include <algorithm>
#include <array>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace vantorel {
namespace {
using namespace keycode;

// In the order of their X11 key codes, so a code's first key is the left one of a pair.
constexpr PcKey kKeys[] = {
    {"Esc", 9, kEscape},
    {"1", 10, '1'},
    {"2", 11, '2'},
    {"3", 12, '3'},
    {"4", 13, '4'},
    {"5", 14, '5'},
    {"6", 15, '6'},
    {"7", 16, '7'},
    {"8", 17, '8'},
    {"9", 18, '9'},
    {"0", 19, '0'},
    {"Minus", 20, kMinus},
    {"Equal", 21, kEqual},
    {"Backspace", 22, kBackspace},
    {"Tab", 23, kTab},
    {"Q", 24, 'Q'},
    {"W", 25, 'W'},
    {"E", 26, 'E'},
    {"R", 27, 'R'},
    {"T", 28, 'T'},
    {"Y", 29, 'Y'},
    {"U", 30, 'U'},
    {"I", 31, 'I'},
    {"O", 32, 'O'},
    {"P", 33, 'P'},
    {"BracketLeft", 34, kBracketLeft},
    {"BracketRight", 35, kBracketRight},
    {"Enter", 36, kEnter},
    {"Ctrl", 37, kControl},
    {"A", 38, 'A'},
    {"S", 39, 'S'},
    {"D", 40, 'D'},
    {"F", 41, 'F'},
    {"G", 42, 'G'},
    {"H", 43, 'H'},
    {"J", 44, 'J'},
    {"K", 45, 'K'},
    {"L", 46, 'L'},
    {"Semicolon", 47, kSemicolon},
    {"Apostrophe", 48, kApostrophe},
    {"Grave", 49, kGrave},
    {"Shift", 50, kShift},
    {"Backslash", 51, kBackslash},
    {"Z", 52, 'Z'},
    {"X", 53, 'X'},
    {"C", 54, 'C'},
    {"V", 55, 'V'},
    {"B", 56, 'B'},
    {"N", 57, 'N'},
    {"M", 58, 'M'},
    {"Comma", 59, kComma},
    {"Period", 60, kPeriod},
    {"Slash", 61, kSlash},
    {"RShift", 62, kShift},
    {"Alt", 64, kAlt},
    {"Space", 65, kSpace},
    {"CapsLock", 66, kCapsLock},
    {"F1", 67, kF1},
    {"F2", 68, kF2},
    {"F3", 69, kF3},
    {"F4", 70, kF4},
    {"F5", 71, kF5},
    {"F6", 72, kF6},
    {"F7", 73, kF7},
    {"F8", 74, kF8},
    {"F9", 75, kF9},
    {"F10", 76, kF10},
    {"NumLock", 77, kNumLock},
    {"ScrollLock", 78, kScrollLock},
    {"F11", 95, kF11},
    {"F12", 96, kF12},
    {"RCtrl", 105, kControl},
    {"Print", 107, kPrint},
    {"RAlt", 108, kAlt},
    {"Home", 110, kHome},
    {"Up", 111, kUp},
    {"PageUp", 112, kPageUp},
    {"Left", 113, kLeft},
    {"Right", 114, kRight},
    {"End", 115, kEnd},
    {"Down", 116, kDown},
    {"PageDown", 117, kPageDown},
    {"Insert", 118, kInsert},
    {"Delete", 119, kDelete},
    {"Pause", 127, kPause},
    {"Super", 133, kSuperLeft},
    {"Menu", 135, kMenu},
};

// The characters of the US layout's printing keys, without and with Shift. Their keysyms are
// the characters' own codes and their Qt keys the characters in upper case.
struct Printing {
    // X11 key code, the field rowFor searches by. Every table here names it `keycode`, so the one
    // template serves them all.
    uint32_t keycode;
    // Plain ASCII, so one char is enough. Space has the same character in both columns, as Shift
    // does not change it.
    char plain, shifted;
};
constexpr Printing kUsPrinting[] = {
    {10, '1', '!'}, {11, '2', '@'},  {12, '3', '#'}, {13, '4', '$'}, {14, '5', '%'}, {15, '6', '^'}, {16, '7', '&'},
    {17, '8', '*'}, {18, '9', '('},  {19, '0', ')'}, {20, '-', '_'}, {21, '=', '+'}, {24, 'q', 'Q'}, {25, 'w', 'W'},
    {26, 'e', 'E'}, {27, 'r', 'R'},  {28, 't', 'T'}, {29, 'y', 'Y'}, {30, 'u', 'U'}, {31, 'i', 'I'}, {32, 'o', 'O'},
    {33, 'p', 'P'}, {34, '[', '{'},  {35, ']', '}'}, {38, 'a', 'A'}, {39, 's', 'S'}, {40, 'd', 'D'}, {41, 'f', 'F'},
    {42, 'g', 'G'}, {43, 'h', 'H'},  {44, 'j', 'J'}, {45, 'k', 'K'}, {46, 'l', 'L'}, {47, ';', ':'}, {48, '\'', '"'},
    {49, '`', '~'}, {51, '\\', '|'}, {52, 'z', 'Z'}, {53, 'x', 'X'}, {54, 'c', 'C'}, {55, 'v', 'V'}, {56, 'b', 'B'},
    {57, 'n', 'N'}, {58, 'm', 'M'},  {59, ',', '<'}, {60, '.', '>'}, {61, '/', '?'}, {65, ' ', ' '},
};

// What the Russian layout ("ru", its default variant) puts on a key in place of the US symbols.
struct RussianKey {
    // A key without a row here, such as 1, 5, Minus or Space, has the same symbols on both
    // layouts, and pcKeySymbols takes it from kUsPrinting instead.
    uint32_t keycode;
    char32_t plain, shifted;
    // Stored apart from the characters because X11's Cyrillic keysyms are not Unicode values: й is
    // U+0439 but its keysym is 0x6ca. For ASCII symbols the two are equal.
    uint32_t plainKeysym, shiftedKeysym;
};
constexpr RussianKey kRussian[] = {
    {12, U'3', U'№', XKB_KEY_3, XKB_KEY_numerosign},
    {13, U'4', U';', XKB_KEY_4, XKB_KEY_semicolon},
    {15, U'6', U':', XKB_KEY_6, XKB_KEY_colon},
    {16, U'7', U'?', XKB_KEY_7, XKB_KEY_question},
    {11, U'2', U'"', XKB_KEY_2, XKB_KEY_quotedbl},
    {24, U'й', U'Й', XKB_KEY_Cyrillic_shorti, XKB_KEY_Cyrillic_SHORTI},
    {25, U'ц', U'Ц', XKB_KEY_Cyrillic_tse, XKB_KEY_Cyrillic_TSE},
    {26, U'у', U'У', XKB_KEY_Cyrillic_u, XKB_KEY_Cyrillic_U},
    {27, U'к', U'К', XKB_KEY_Cyrillic_ka, XKB_KEY_Cyrillic_KA},
    {28, U'е', U'Е', XKB_KEY_Cyrillic_ie, XKB_KEY_Cyrillic_IE},
    {29, U'н', U'Н', XKB_KEY_Cyrillic_en, XKB_KEY_Cyrillic_EN},
    {30, U'г', U'Г', XKB_KEY_Cyrillic_ghe, XKB_KEY_Cyrillic_GHE},
    {31, U'ш', U'Ш', XKB_KEY_Cyrillic_sha, XKB_KEY_Cyrillic_SHA},
    {32, U'щ', U'Щ', XKB_KEY_Cyrillic_shcha, XKB_KEY_Cyrillic_SHCHA},
    {33, U'з', U'З', XKB_KEY_Cyrillic_ze, XKB_KEY_Cyrillic_ZE},
    {34, U'х', U'Х', XKB_KEY_Cyrillic_ha, XKB_KEY_Cyrillic_HA},
    {35, U'ъ', U'Ъ', XKB_KEY_Cyrillic_hardsign, XKB_KEY_Cyrillic_HARDSIGN},
    {38, U'ф', U'Ф', XKB_KEY_Cyrillic_ef, XKB_KEY_Cyrillic_EF},
    {39, U'ы', U'Ы', XKB_KEY_Cyrillic_yeru, XKB_KEY_Cyrillic_YERU},
    {40, U'в', U'В', XKB_KEY_Cyrillic_ve, XKB_KEY_Cyrillic_VE},
    {41, U'а', U'А', XKB_KEY_Cyrillic_a, XKB_KEY_Cyrillic_A},
    {42, U'п', U'П', XKB_KEY_Cyrillic_pe, XKB_KEY_Cyrillic_PE},
    {43, U'р', U'Р', XKB_KEY_Cyrillic_er, XKB_KEY_Cyrillic_ER},
    {44, U'о', U'О', XKB_KEY_Cyrillic_o, XKB_KEY_Cyrillic_O},
    {45, U'л', U'Л', XKB_KEY_Cyrillic_el, XKB_KEY_Cyrillic_EL},
    {46, U'д', U'Д', XKB_KEY_Cyrillic_de, XKB_KEY_Cyrillic_DE},
    {47, U'ж', U'Ж', XKB_KEY_Cyrillic_zhe, XKB_KEY_Cyrillic_ZHE},
    {48, U'э', U'Э', XKB_KEY_Cyrillic_e, XKB_KEY_Cyrillic_E},
    {49, U'ё', U'Ё', XKB_KEY_Cyrillic_io, XKB_KEY_Cyrillic_IO},
    {51, U'\\', U'/', XKB_KEY_backslash, XKB_KEY_slash},
    {52, U'я', U'Я', XKB_KEY_Cyrillic_ya, XKB_KEY_Cyrillic_YA},
    {53, U'ч', U'Ч', XKB_KEY_Cyrillic_che, XKB_KEY_Cyrillic_CHE},
    {54, U'с', U'С', XKB_KEY_Cyrillic_es, XKB_KEY_Cyrillic_ES},
    {55, U'м', U'М', XKB_KEY_Cyrillic_em, XKB_KEY_Cyrillic_EM},
    {56, U'и', U'И', XKB_KEY_Cyrillic_i, XKB_KEY_Cyrillic_I},
    {57, U'т', U'Т', XKB_KEY_Cyrillic_te, XKB_KEY_Cyrillic_TE},
    {58, U'ь', U'Ь', XKB_KEY_Cyrillic_softsign, XKB_KEY_Cyrillic_SOFTSIGN},
    {59, U'б', U'Б', XKB_KEY_Cyrillic_be, XKB_KEY_Cyrillic_BE},
    {60, U'ю', U'Ю', XKB_KEY_Cyrillic_yu, XKB_KEY_Cyrillic_YU},
    {61, U'.', U',', XKB_KEY_period, XKB_KEY_comma},
};

// Keys that type no character or a control character: keysym (xkbcommon's names), Qt key, text.
struct Named {
    uint32_t keycode;
    // Left and right keys of a pair differ here although they share a Qt key: Shift is 0xffe1 and
    // RShift 0xffe2, both Qt::Key_Shift.
    uint32_t keysym;
    int qtKey;
    // 0 means the key types nothing, and pcKeySymbols then leaves the text empty rather than
    // storing a NUL character.
    char32_t text;
};
constexpr Named kNamed[] = {
    {9, XKB_KEY_Escape, Qt::Key_Escape, 0x1b},
    {22, XKB_KEY_BackSpace, Qt::Key_Backspace, 0x08},
    {23, XKB_KEY_Tab, Qt::Key_Tab, 0x09},
    {36, XKB_KEY_Return, Qt::Key_Return, 0x0d},
    {37, XKB_KEY_Control_L, Qt::Key_Control, 0},
    {50, XKB_KEY_Shift_L, Qt::Key_Shift, 0},
    {62, XKB_KEY_Shift_R, Qt::Key_Shift, 0},
    {64, XKB_KEY_Alt_L, Qt::Key_Alt, 0},
    {66, XKB_KEY_Caps_Lock, Qt::Key_CapsLock, 0},
    {67, XKB_KEY_F1, Qt::Key_F1, 0},
    {68, XKB_KEY_F2, Qt::Key_F2, 0},
    {69, XKB_KEY_F3, Qt::Key_F3, 0},
    {70, XKB_KEY_F4, Qt::Key_F4, 0},
    {71, XKB_KEY_F5, Qt::Key_F5, 0},
    {72, XKB_KEY_F6, Qt::Key_F6, 0},
    {73, XKB_KEY_F7, Qt::Key_F7, 0},
    {74, XKB_KEY_F8, Qt::Key_F8, 0},
    {75, XKB_KEY_F9, Qt::Key_F9, 0},
    {76, XKB_KEY_F10, Qt::Key_F10, 0},
    {77, XKB_KEY_Num_Lock, Qt::Key_NumLock, 0},
    {78, XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock, 0},
    {95, XKB_KEY_F11, Qt::Key_F11, 0},
    {96, XKB_KEY_F12, Qt::Key_F12, 0},
    {105, XKB_KEY_Control_R, Qt::Key_Control, 0},
    {107, XKB_KEY_Print, Qt::Key_Print, 0},
    {108, XKB_KEY_Alt_R, Qt::Key_Alt, 0},
    {110, XKB_KEY_Home, Qt::Key_Home, 0},
    {111, XKB_KEY_Up, Qt::Key_Up, 0},
    {112, XKB_KEY_Page_Up, Qt::Key_PageUp, 0},
    {113, XKB_KEY_Left, Qt::Key_Left, 0},
    {114, XKB_KEY_Right, Qt::Key_Right, 0},
    {115, XKB_KEY_End, Qt::Key_End, 0},
    {116, XKB_KEY_Down, Qt::Key_Down, 0},
    {117, XKB_KEY_Page_Down, Qt::Key_PageDown, 0},
    {118, XKB_KEY_Insert, Qt::Key_Insert, 0},
    {119, XKB_KEY_Delete, Qt::Key_Delete, 0x7f},
    {127, XKB_KEY_Pause, Qt::Key_Pause, 0},
    {133, XKB_KEY_Super_L, Qt::Key_Super_L, 0},
    {135, XKB_KEY_Menu, Qt::Key_Menu, 0},
};

// The row of a table for a key code, or nullptr when the table has none. Taking the array by
// reference lets the compiler deduce its length, and the pointer returned points into the table
// itself.
template <typename Row, size_t N> const Row* rowFor(const Row (&rows)[N], uint32_t keycode)
{
    const auto it = std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) { return r.keycode == keycode; });
    return it == std::end(rows) ? nullptr : it;
}

// Compares without regard to ASCII case. The sizes are compared first because this form of
// std::equal takes no end for the second range and would read past a shorter `b`.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds A-Z by hand, so the result does not depend on the locale, and bytes outside
               // ASCII are compared as they are.
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Goes by the game key code, not the X11 one: letters are 65 to 90. Digits lie below that range,
// and Super (91) and Menu (93) just above it, so the bounds must stay exact.
bool isLetterKey(const PcKey& key) { return key.code >= 'A' && key.code <= 'Z'; }

uint32_t modifierMask(const PcKey& key)
{
    switch (key.code) {
    case kShift: return kX11ShiftMask;
    case kControl: return kX11ControlMask;
    case kAlt: return kX11Mod1Mask;
    case kSuperLeft: return kX11Mod4Mask;
    default: return 0;
    }
}

}  // namespace

// The span refers to the static table, so it stays valid as long as the program runs.
std::span<const PcKey> pcKeys() { return kKeys; }

const PcKey* pcKeyNamed(std::string_view name)
{
    for (const PcKey& key : kKeys)
        if (sameName(key.name, name)) return &key;
    return nullptr;
}

// Codes are not unique: 16 belongs to both Shift (key code 50) and RShift (62). The scan returns
// the first match, so the order of kKeys decides that 16 means the left one.
const PcKey* pcKeyWithCode(uint16_t code)
{
    for (const PcKey& key : kKeys)
        if (key.code == code) return &key;
    return nullptr;
}

// The names must match exactly, in lower case. On false `layout` is left untouched, so the caller
// must not read it unless it was set before.
bool keyboardLayoutNamed(std::string_view name, KeyboardLayout& layout)
{
    if (name == "us")
        layout = KeyboardLayout::Us;
    else if (name == "ru")
        layout = KeyboardLayout::Ru;
    else
        return false;
    return true;
}

KeySymbols pcKeySymbols(const PcKey& key, KeyboardLayout layout, uint32_t state)
{
    KeySymbols out;
    if (const Named* named = rowFor(kNamed, key.keycode)) {
        out.keysym = named->keysym;
        out.qtKey = named->qtKey;
        if (named->keysym == XKB_KEY_Tab && (state & kX11ShiftMask)) {  // Shift+Tab is ISO_Left_Tab
            out.keysym = XKB_KEY_ISO_Left_Tab;
            out.qtKey = Qt::Key_Backtab;
        }
        if (named->text) out.text = named->text;
        return out;
    }
    // Caps Lock shifts the letters only; Shift undoes it.
    const bool shifted = ((state & kX11ShiftMask) != 0) != (isLetterKey(key) && (state & kX11LockMask));
    char32_t ch = 0;
    if (const RussianKey* ru = layout == KeyboardLayout::Ru ? rowFor(kRussian, key.keycode) : nullptr) {
        ch = shifted ? ru->shifted : ru->plain;
        out.keysym = shifted ? ru->shiftedKeysym : ru->plainKeysym;
    } else if (const Printing* us = rowFor(kUsPrinting, key.keycode)) {
        ch = static_cast<unsigned char>(shifted ? us->shifted : us->plain);
        out.keysym = ch;
    }
    out.qtKey = static_cast<int>(QChar::toUpper(ch));
    // With Control held the X11 platform takes the Latin letter of the key for Qt's key, and a
    // letter types its control character.
    if ((state & kX11ControlMask) && isLetterKey(key)) {
        out.qtKey = key.code;
        ch = key.code & 0x1f;
    }
    out.text = ch;
    return out;
}

uint32_t x11StateAfterPress(const PcKey& key, uint32_t state)
{
    if (key.code == kCapsLock) state ^= kX11LockMask;
    return state | modifierMask(key);
}

// The mask of Caps Lock is 0, so letting it go leaves the Lock bit as its press set it.
uint32_t x11StateAfterRelease(const PcKey& key, uint32_t state) { return state & ~modifierMask(key); }

}  // namespace vantorel
