// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's keyboard: what each key sends, and that the game reads every key as the code the
// driver files it under, so `key CODE` presses the key the game calls CODE.
#include "replay/PcKeyboard.h"

#include "game/KeyCodes.h"

#include <Qt>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {
const PcKey& named(const char* name)
{
    const PcKey* key = pcKeyNamed(name);
    EXPECT_NE(key, nullptr) << name;
    return *key;
}
}  // namespace

// On the US layout every key, with and without Shift, reads back as its own code, and names and
// codes find their keys (the left one of a pair).
TEST(PcKeyboard, EveryKeyReadsBackAsItsCode)
{
    for (const PcKey& key : pcKeys()) {
        for (const uint32_t state : {0u, kX11ShiftMask}) {
            const KeySymbols symbols = pcKeySymbols(key, KeyboardLayout::Us, state);
            EXPECT_NE(symbols.qtKey, 0) << key.name;
            EXPECT_NE(symbols.keysym, 0u) << key.name;
            KeyCodeReader reader;
            EXPECT_EQ(reader.read(symbols.qtKey, key.keycode), key.code) << key.name << ", state " << state;
        }
        EXPECT_EQ(pcKeyNamed(key.name), &key);
        EXPECT_EQ(pcKeyWithCode(key.code)->code, key.code);
    }
    EXPECT_STREQ(pcKeyWithCode(16)->name, "Shift");
    EXPECT_EQ(pcKeyNamed("space"), &named("Space"));
    EXPECT_EQ(pcKeyWithCode(255), nullptr);
}

// The symbols as X gives them: keysym, Qt key and text, by layout and state.
TEST(PcKeyboard, SymbolsByLayoutAndState)
{
    struct Row {
        const char* key;
        KeyboardLayout layout;
        uint32_t state;
        uint32_t keysym;
        int qtKey;
        std::u32string text;
    };
    const auto us = KeyboardLayout::Us, ru = KeyboardLayout::Ru;
    const Row rows[] = {
        {"A", us, 0, 'a', Qt::Key_A, U"a"},
        {"A", us, kX11ShiftMask, 'A', Qt::Key_A, U"A"},
        {"A", us, kX11LockMask, 'A', Qt::Key_A, U"A"},
        {"A", us, kX11LockMask | kX11ShiftMask, 'a', Qt::Key_A, U"a"},
        {"A", us, kX11ControlMask, 'a', Qt::Key_A, U"\x01"},
        {"1", us, kX11LockMask, '1', Qt::Key_1, U"1"},
        {"1", us, kX11ShiftMask, '!', Qt::Key_Exclam, U"!"},
        {"Space", us, 0, ' ', Qt::Key_Space, U" "},
        {"Enter", us, 0, 0xff0d, Qt::Key_Return, U"\r"},
        {"Esc", us, 0, 0xff1b, Qt::Key_Escape, U"\x1b"},
        {"Tab", us, kX11ShiftMask, 0xfe20, Qt::Key_Backtab, U"\t"},
        {"Alt", us, 0, 0xffe9, Qt::Key_Alt, U""},
        {"A", ru, 0, 0x6c6, 0x424, U"ф"},
        {"A", ru, kX11ShiftMask, 0x6e6, 0x424, U"Ф"},
        {"A", ru, kX11LockMask, 0x6e6, 0x424, U"Ф"},
        {"A", ru, kX11ControlMask, 0x6c6, Qt::Key_A, U"\x01"},
        {"Grave", ru, 0, 0x6a3, 0x401, U"ё"},
        {"3", ru, kX11ShiftMask, 0x6b0, 0x2116, U"№"},
        {"Slash", ru, kX11ShiftMask, ',', Qt::Key_Comma, U","},
        {"Esc", ru, 0, 0xff1b, Qt::Key_Escape, U"\x1b"},
    };
    for (const Row& row : rows) {
        const KeySymbols symbols = pcKeySymbols(named(row.key), row.layout, row.state);
        const char* layout = row.layout == ru ? "ru" : "us";
        EXPECT_EQ(symbols.keysym, row.keysym) << row.key << " " << layout << " " << row.state;
        EXPECT_EQ(symbols.qtKey, row.qtKey) << row.key << " " << layout << " " << row.state;
        EXPECT_TRUE(symbols.text == row.text) << row.key << " " << layout << " " << row.state;
    }
}

// On the Russian layout the 26 letter keys read as the letters of their US positions; the
// Cyrillic letters off the letter rows are wrong keys.
TEST(PcKeyboard, RussianLettersReadByPosition)
{
    KeyCodeReader reader;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const PcKey& key = named(std::string(1, letter).c_str());
        for (const uint32_t state : {0u, kX11ShiftMask}) {
            const KeySymbols symbols = pcKeySymbols(key, KeyboardLayout::Ru, state);
            EXPECT_GE(symbols.qtKey, 0x400) << letter;
            EXPECT_EQ(reader.read(symbols.qtKey, key.keycode), key.code) << letter;
        }
    }
    for (const char* name : {"BracketLeft", "BracketRight", "Semicolon", "Apostrophe", "Grave", "Comma", "Period"}) {
        const KeySymbols symbols = pcKeySymbols(named(name), KeyboardLayout::Ru, 0);
        EXPECT_EQ(reader.read(symbols.qtKey, named(name).keycode), keycode::kOther) << name;
    }
}

// A modifier holds its bit of the state while down; Caps Lock turns Lock on and off at its press.
TEST(PcKeyboard, StateFollowsTheModifiers)
{
    uint32_t state = 0;
    state = x11StateAfterPress(named("Shift"), state);
    state = x11StateAfterPress(named("RAlt"), state);
    EXPECT_EQ(state, kX11ShiftMask | kX11Mod1Mask);
    state = x11StateAfterPress(named("A"), state);
    state = x11StateAfterRelease(named("Shift"), state);
    EXPECT_EQ(state, kX11Mod1Mask);
    state = x11StateAfterRelease(named("RAlt"), state);
    state = x11StateAfterPress(named("CapsLock"), state);
    state = x11StateAfterRelease(named("CapsLock"), state);
    EXPECT_EQ(state, kX11LockMask);
    state = x11StateAfterPress(named("CapsLock"), state);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(x11StateAfterPress(named("Ctrl"), 0), kX11ControlMask);
    EXPECT_EQ(x11StateAfterPress(named("Super"), 0), kX11Mod4Mask);
}
