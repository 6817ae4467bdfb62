// SPDX-License-Identifier: GPL-3.0-or-later
// Qt keys map onto the codes the game judges; no key maps to 0 or to a letter it is not.
#include "game/KeyCodes.h"

#include <Qt>
#include <gtest/gtest.h>
#include <vector>

using namespace vantorel;

namespace {
struct Step {
    int key;                                      // Qt key
    uint32_t scan;                                // X11 key code
    uint16_t code;                                // what the game judges
    LetterScript layout = LetterScript::Unknown;  // what the keyboard says of its layout
};

// Reads the steps in order with one reader, as one window hears them.
void expectCodes(const char* name, const std::vector<Step>& steps)
{
    KeyCodeReader reader;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(reader.read(steps[i].key, steps[i].scan, steps[i].layout), steps[i].code)
            << name << ", key " << i + 1;
}
}  // namespace

// Keys of a US keyboard: letters, Space, modifiers, digits by position (Shift+1 is still 1).
TEST(KeyCodeReader, UsKeyboard)
{
    struct Row {
        const char* name;
        int key;
        uint32_t scan;
        uint16_t code;
    };
    const Row rows[] = {
        {"letter", Qt::Key_A, 38, 65},
        {"last letter", Qt::Key_Z, 52, 90},
        {"space", Qt::Key_Space, 65, 32},
        {"enter", Qt::Key_Return, 36, 13},
        {"keypad enter", Qt::Key_Enter, 104, 13},
        {"shift", Qt::Key_Shift, 50, 16},
        {"control", Qt::Key_Control, 37, 17},
        {"alt", Qt::Key_Alt, 64, 18},
        {"escape", Qt::Key_Escape, 9, 27},
        {"backspace", Qt::Key_Backspace, 22, 8},
        {"tab", Qt::Key_Tab, 23, 9},
        {"digit 1", Qt::Key_1, 10, 49},
        {"shift+1 arrives as !", Qt::Key_Exclam, 10, 49},
        {"digit 0 with shift", Qt::Key_ParenRight, 19, 48},
        {"digit without scan code", Qt::Key_7, 0, 55},
        {"left arrow", Qt::Key_Left, 113, 37},
        {"down arrow", Qt::Key_Down, 116, 40},
        {"F1", Qt::Key_F1, 67, 112},
        {"F12", Qt::Key_F12, 96, 123},
        {"comma", Qt::Key_Comma, 59, 188},
        {"unknown key", Qt::Key_LaunchMail, 0, keycode::kOther},
    };
    for (const Row& row : rows) expectCodes(row.name, {{row.key, row.scan, row.code}});
    EXPECT_FALSE(keycode::kOther == 0 || (keycode::kOther >= 'A' && keycode::kOther <= 'Z'));
}

// Latin layouts give the letter printed on the key, wherever it is; a punctuation key on a letter
// position stays that punctuation key.
TEST(KeyCodeReader, LatinLayoutsKeepTheirLetters)
{
    expectCodes("AZERTY", {{Qt::Key_A, 24, 'A'},
                           {Qt::Key_Q, 38, 'Q'},
                           {Qt::Key_M, 47, 'M'},
                           {Qt::Key_Comma, 58, 188},
                           {Qt::Key_Ampersand, 10, '1'},
                           {Qt::Key_Eacute, 11, '2'}});
    expectCodes("QWERTZ", {{Qt::Key_Z, 29, 'Z'},
                           {Qt::Key_Y, 52, 'Y'},
                           {Qt::Key_Odiaeresis, 47, keycode::kOther},
                           {Qt::Key_Udiaeresis, 34, keycode::kOther},
                           {Qt::Key_ssharp, 20, keycode::kOther}});
    expectCodes(
        "Dvorak",
        {{Qt::Key_Apostrophe, 24, 222}, {Qt::Key_Comma, 25, 188}, {Qt::Key_O, 39, 'O'}, {Qt::Key_Semicolon, 52, 186}});
    expectCodes("JIS", {{Qt::Key_A, 38, 'A'}, {Qt::Key_At, 34, 192}, {Qt::Key_yen, 132, 220}});
    expectCodes("a Latin letter other than A-Z on a letter position", {{Qt::Key_Ntilde, 38, keycode::kOther}});
}

// Layouts of other scripts give the US letter at the key's position, punctuation on a letter
// position included once a letter of that script has been typed; a letter of theirs off the
// letter rows is no letter.
TEST(KeyCodeReader, OtherScriptsGiveTheLetterByPosition)
{
    expectCodes("Russian", {{0x424 /* Ф */, 38, 'A'},
                            {0x419 /* Й */, 24, 'Q'},
                            {0x42F /* Я */, 52, 'Z'},
                            {0x42C /* Ь */, 58, 'M'},
                            {0x416 /* Ж */, 47, keycode::kOther},
                            {0x411 /* Б */, 59, keycode::kOther},
                            {Qt::Key_QuoteDbl, 11, '2'}});
    expectCodes("Greek", {{0x391 /* Α */, 38, 'A'}, {Qt::Key_Semicolon, 24, 'Q'}, {0x3A3 /* Σ from ς */, 25, 'W'}});
    expectCodes(
        "Hebrew",
        {{0x5E9 /* ש */, 38, 'A'}, {Qt::Key_Slash, 24, 'Q'}, {Qt::Key_Apostrophe, 25, 'W'}, {Qt::Key_Period, 61, 190}});
    expectCodes("Thai, a vowel mark on a letter position", {{0x0E31, 29, 'Y'}});
    expectCodes("Hebrew punctuation before any letter is punctuation", {{Qt::Key_Slash, 24, 191}});
    expectCodes("back to a Latin layout", {{0x5E9, 38, 'A'}, {Qt::Key_S, 39, 'S'}, {Qt::Key_Apostrophe, 24, 222}});
}

// Where the keyboard tells its layout, the first key after a switch is read by that layout,
// whatever letters came before: punctuation on a letter position of a Greek or Hebrew layout is
// that position's letter, and Dvorak's apostrophe on the Q key stays an apostrophe even right
// after Russian letters.
TEST(KeyCodeReader, FirstKeyAfterASwitchOfLayouts)
{
    constexpr auto latin = LetterScript::Latin, other = LetterScript::Other;
    expectCodes("US to Greek: \";\" on Q first", {{Qt::Key_A, 38, 'A', latin}, {Qt::Key_Semicolon, 24, 'Q', other}});
    expectCodes("US to Hebrew: \"/\" and \"'\" on Q and W first",
                {{Qt::Key_S, 39, 'S', latin}, {Qt::Key_Slash, 24, 'Q', other}, {Qt::Key_Apostrophe, 25, 'W', other}});
    expectCodes(
        "Russian to Dvorak: \"'\" on Q first",
        {{0x424 /* Ф */, 38, 'A', other}, {Qt::Key_Apostrophe, 24, 222, latin}, {Qt::Key_Comma, 25, 188, latin}});
    expectCodes("Greek to US: \";\" off the letter rows",
                {{0x391 /* Α */, 38, 'A', other}, {Qt::Key_Semicolon, 47, 186, latin}});
    expectCodes("Hebrew: punctuation off the letter rows stays punctuation", {{Qt::Key_Period, 61, 190, other}});
    expectCodes(
        "a layout the keyboard cannot tell goes by the last letter",
        {{0x5E9 /* ש */, 38, 'A', other}, {Qt::Key_Slash, 24, 'Q'}, {Qt::Key_S, 39, 'S'}, {Qt::Key_Slash, 24, 191}});
}
