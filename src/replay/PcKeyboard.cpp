// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's keyboard: key names, X11 key codes, and the symbols of the US and Russian layouts.
#include "replay/PcKeyboard.h"

#include <QChar>
#include <Qt>
#include <algorithm>
#include <array>

namespace vantorel {
namespace {

// In the order of their X11 key codes, so a code's first key is the left one of a pair.
constexpr PcKey kKeys[] = {
    {"Esc", 9, 27},          {"1", 10, '1'},           {"2", 11, '2'},
    {"3", 12, '3'},          {"4", 13, '4'},           {"5", 14, '5'},
    {"6", 15, '6'},          {"7", 16, '7'},           {"8", 17, '8'},
    {"9", 18, '9'},          {"0", 19, '0'},           {"Minus", 20, 189},
    {"Equal", 21, 187},      {"Backspace", 22, 8},     {"Tab", 23, 9},
    {"Q", 24, 'Q'},          {"W", 25, 'W'},           {"E", 26, 'E'},
    {"R", 27, 'R'},          {"T", 28, 'T'},           {"Y", 29, 'Y'},
    {"U", 30, 'U'},          {"I", 31, 'I'},           {"O", 32, 'O'},
    {"P", 33, 'P'},          {"BracketLeft", 34, 219}, {"BracketRight", 35, 221},
    {"Enter", 36, 13},       {"Ctrl", 37, 17},         {"A", 38, 'A'},
    {"S", 39, 'S'},          {"D", 40, 'D'},           {"F", 41, 'F'},
    {"G", 42, 'G'},          {"H", 43, 'H'},           {"J", 44, 'J'},
    {"K", 45, 'K'},          {"L", 46, 'L'},           {"Semicolon", 47, 186},
    {"Apostrophe", 48, 222}, {"Grave", 49, 192},       {"Shift", 50, 16},
    {"Backslash", 51, 220},  {"Z", 52, 'Z'},           {"X", 53, 'X'},
    {"C", 54, 'C'},          {"V", 55, 'V'},           {"B", 56, 'B'},
    {"N", 57, 'N'},          {"M", 58, 'M'},           {"Comma", 59, 188},
    {"Period", 60, 190},     {"Slash", 61, 191},       {"RShift", 62, 16},
    {"Alt", 64, 18},         {"Space", 65, 32},        {"CapsLock", 66, 20},
    {"F1", 67, 112},         {"F2", 68, 113},          {"F3", 69, 114},
    {"F4", 70, 115},         {"F5", 71, 116},          {"F6", 72, 117},
    {"F7", 73, 118},         {"F8", 74, 119},          {"F9", 75, 120},
    {"F10", 76, 121},        {"NumLock", 77, 144},     {"ScrollLock", 78, 145},
    {"F11", 95, 122},        {"F12", 96, 123},         {"RCtrl", 105, 17},
    {"Print", 107, 44},      {"RAlt", 108, 18},        {"Home", 110, 36},
    {"Up", 111, 38},         {"PageUp", 112, 33},      {"Left", 113, 37},
    {"Right", 114, 39},      {"End", 115, 35},         {"Down", 116, 40},
    {"PageDown", 117, 34},   {"Insert", 118, 45},      {"Delete", 119, 46},
    {"Pause", 127, 19},      {"Super", 133, 91},       {"Menu", 135, 93},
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
// The rows need not be in key code order (11 stands after 16), as rowFor looks at them one by one.
// A key code must not appear twice, since the first row would win.
constexpr RussianKey kRussian[] = {
    {12, U'3', U'№', '3', 0x6b0},   {13, U'4', U';', '4', ';'},     {15, U'6', U':', '6', ':'},
    {16, U'7', U'?', '7', '?'},     {11, U'2', U'"', '2', '"'},     {24, U'й', U'Й', 0x6ca, 0x6ea},
    {25, U'ц', U'Ц', 0x6c3, 0x6e3}, {26, U'у', U'У', 0x6d5, 0x6f5}, {27, U'к', U'К', 0x6cb, 0x6eb},
    {28, U'е', U'Е', 0x6c5, 0x6e5}, {29, U'н', U'Н', 0x6ce, 0x6ee}, {30, U'г', U'Г', 0x6c7, 0x6e7},
    {31, U'ш', U'Ш', 0x6db, 0x6fb}, {32, U'щ', U'Щ', 0x6dd, 0x6fd}, {33, U'з', U'З', 0x6da, 0x6fa},
    {34, U'х', U'Х', 0x6c8, 0x6e8}, {35, U'ъ', U'Ъ', 0x6df, 0x6ff}, {38, U'ф', U'Ф', 0x6c6, 0x6e6},
    {39, U'ы', U'Ы', 0x6d9, 0x6f9}, {40, U'в', U'В', 0x6d7, 0x6f7}, {41, U'а', U'А', 0x6c1, 0x6e1},
    {42, U'п', U'П', 0x6d0, 0x6f0}, {43, U'р', U'Р', 0x6d2, 0x6f2}, {44, U'о', U'О', 0x6cf, 0x6ef},
    {45, U'л', U'Л', 0x6cc, 0x6ec}, {46, U'д', U'Д', 0x6c4, 0x6e4}, {47, U'ж', U'Ж', 0x6d6, 0x6f6},
    {48, U'э', U'Э', 0x6dc, 0x6fc}, {49, U'ё', U'Ё', 0x6a3, 0x6b3}, {51, U'\\', U'/', '\\', '/'},
    {52, U'я', U'Я', 0x6d1, 0x6f1}, {53, U'ч', U'Ч', 0x6de, 0x6fe}, {54, U'с', U'С', 0x6d3, 0x6f3},
    {55, U'м', U'М', 0x6cd, 0x6ed}, {56, U'и', U'И', 0x6c9, 0x6e9}, {57, U'т', U'Т', 0x6d4, 0x6f4},
    {58, U'ь', U'Ь', 0x6d8, 0x6f8}, {59, U'б', U'Б', 0x6c2, 0x6e2}, {60, U'ю', U'Ю', 0x6c0, 0x6e0},
    {61, U'.', U',', '.', ','},
};

// Keys that type no character or a control character: keysym, Qt key, text.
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
// Looked up before the printing tables and without regard to the layout, so a key listed here
// gives the same symbols on "us" and "ru".
constexpr Named kNamed[] = {
    {9, 0xff1b, Qt::Key_Escape, 0x1b},  {22, 0xff08, Qt::Key_Backspace, 0x08}, {23, 0xff09, Qt::Key_Tab, 0x09},
    {36, 0xff0d, Qt::Key_Return, 0x0d}, {37, 0xffe3, Qt::Key_Control, 0},      {50, 0xffe1, Qt::Key_Shift, 0},
    {62, 0xffe2, Qt::Key_Shift, 0},     {64, 0xffe9, Qt::Key_Alt, 0},          {66, 0xffe5, Qt::Key_CapsLock, 0},
    {67, 0xffbe, Qt::Key_F1, 0},        {68, 0xffbf, Qt::Key_F2, 0},           {69, 0xffc0, Qt::Key_F3, 0},
    {70, 0xffc1, Qt::Key_F4, 0},        {71, 0xffc2, Qt::Key_F5, 0},           {72, 0xffc3, Qt::Key_F6, 0},
    {73, 0xffc4, Qt::Key_F7, 0},        {74, 0xffc5, Qt::Key_F8, 0},           {75, 0xffc6, Qt::Key_F9, 0},
    {76, 0xffc7, Qt::Key_F10, 0},       {77, 0xff7f, Qt::Key_NumLock, 0},      {78, 0xff14, Qt::Key_ScrollLock, 0},
    {95, 0xffc8, Qt::Key_F11, 0},       {96, 0xffc9, Qt::Key_F12, 0},          {105, 0xffe4, Qt::Key_Control, 0},
    {107, 0xff61, Qt::Key_Print, 0},    {108, 0xffea, Qt::Key_Alt, 0},         {110, 0xff50, Qt::Key_Home, 0},
    {111, 0xff52, Qt::Key_Up, 0},       {112, 0xff55, Qt::Key_PageUp, 0},      {113, 0xff51, Qt::Key_Left, 0},
    {114, 0xff53, Qt::Key_Right, 0},    {115, 0xff57, Qt::Key_End, 0},         {116, 0xff54, Qt::Key_Down, 0},
    {117, 0xff56, Qt::Key_PageDown, 0}, {118, 0xff63, Qt::Key_Insert, 0},      {119, 0xffff, Qt::Key_Delete, 0x7f},
    {127, 0xff13, Qt::Key_Pause, 0},    {133, 0xffeb, Qt::Key_Super_L, 0},     {135, 0xff67, Qt::Key_Menu, 0},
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

constexpr uint32_t kCapsLockKeycode = 66;

// The state bit a key holds while it is down, or 0 for a key that is no modifier. The cases are
// X11 key codes from kKeys, and the left and right key of a pair share one bit.
uint32_t modifierMask(const PcKey& key)
{
    switch (key.keycode) {
    case 50:
    case 62: return kX11ShiftMask;
    case 37:
    case 105: return kX11ControlMask;
    case 64:
    case 108: return kX11Mod1Mask;
    case 133: return kX11Mod4Mask;
    // Caps Lock comes here too: its Lock bit is toggled by x11StateAfterPress and is not tied to
    // the key being held.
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

// Tries kNamed first, then the Russian table if that layout is on, then the US one. Each key of
// kKeys has a row in kNamed or kUsPrinting, and a key added there needs one too, or it would come
// out as a NUL character.
KeySymbols pcKeySymbols(const PcKey& key, KeyboardLayout layout, uint32_t state)
{
    KeySymbols out;
    if (const Named* named = rowFor(kNamed, key.keycode)) {
        out.keysym = named->keysym;
        out.qtKey = named->qtKey;
        // 0xff09 is the keysym of the Tab row. Only the keysym and the Qt key change; the text
        // remains the tab character.
        if (named->keysym == 0xff09 && (state & kX11ShiftMask)) {  // Shift+Tab is ISO_Left_Tab
            out.keysym = 0xfe20;
            out.qtKey = Qt::Key_Backtab;
        }
        if (named->text) out.text = named->text;
        return out;
    }
    // Caps Lock shifts the letters only; Shift undoes it.
    const bool shifted = ((state & kX11ShiftMask) != 0) != (isLetterKey(key) && (state & kX11LockMask));
    char32_t ch = 0;
    // The Russian table is searched only on that layout. On "us", or for a key it lacks, `ru` is
    // null and the US row is used.
    if (const RussianKey* ru = layout == KeyboardLayout::Ru ? rowFor(kRussian, key.keycode) : nullptr) {
        ch = shifted ? ru->shifted : ru->plain;
        out.keysym = shifted ? ru->shiftedKeysym : ru->plainKeysym;
    } else if (const Printing* us = rowFor(kUsPrinting, key.keycode)) {
        ch = static_cast<unsigned char>(shifted ? us->shifted : us->plain);
        out.keysym = ch;
    }
    // Upper case whatever the Shift state, as Qt names letter keys by their capitals: both й and Й
    // give U+0419.
    out.qtKey = static_cast<int>(QChar::toUpper(ch));
    // With Control held the X11 platform takes the Latin letter of the key for Qt's key, and a
    // letter types its control character.
    if ((state & kX11ControlMask) && isLetterKey(key)) {
        // Overrides the key and text set from the layout but leaves the keysym, so Ctrl with the C
        // key on "ru" has Qt key 'C' and the keysym of с. The text is the low five bits of the
        // code: 67 & 0x1f is 3.
        out.qtKey = key.code;
        ch = key.code & 0x1f;
    }
    out.text = ch;
    return out;
}

uint32_t x11StateAfterPress(const PcKey& key, uint32_t state)
{
    // Toggled with XOR, so from state 0 one press gives 2 (Lock on) and the next gives 0 again.
    // Other modifiers are set with OR, and pressing them twice changes nothing more.
    if (key.keycode == kCapsLockKeycode) state ^= kX11LockMask;
    return state | modifierMask(key);
}

// The mask of Caps Lock is 0, so letting it go leaves the Lock bit as its press set it.
uint32_t x11StateAfterRelease(const PcKey& key, uint32_t state) { return state & ~modifierMask(key); }

}  // namespace vantorel
