// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's keyboard: the keys of a pc105 keyboard as an X11 server (evdev) reports them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantorel {

// The layouts whose symbols the driver's keys can type.
enum class KeyboardLayout { Us, Ru };

struct PcKey {
    const char* name;  // as scripts name it: A-Z, 0-9, Space, Shift, Esc, F1, ...
    uint32_t keycode;  // X11 key code, the native scan code of Qt's key events
    uint16_t code;     // the key code the game reads from it on a US layout (keycode::, game/KeyCodes.h)
};

// Every key, in the order of their X11 key codes.
std::span<const PcKey> pcKeys();
// The key a script names (letters and names without regard to case), or nullptr.
const PcKey* pcKeyNamed(std::string_view name);
// The first key whose code on a US layout is this one, or nullptr.
const PcKey* pcKeyWithCode(uint16_t code);
// The layout a script names ("us", "ru"); false for any other name.
bool keyboardLayoutNamed(std::string_view name, KeyboardLayout& layout);

// What X reports for a key: its keysym (nativeVirtualKey() of Qt's key events), the Qt key
// Qt's X11 platform makes of it, and the text it types (UTF-32; empty for Shift, F1 and the like).
struct KeySymbols {
    uint32_t keysym = 0;
    int qtKey = 0;
    std::u32string text;
};

// Bits of the X11 state mask that the keys set: the modifiers held, Lock while Caps Lock is on.
constexpr uint32_t kX11ShiftMask = 1, kX11LockMask = 2, kX11ControlMask = 4, kX11Mod1Mask = 8, kX11Mod4Mask = 64;

// The symbols of a key on a layout under an X11 state mask.
KeySymbols pcKeySymbols(const PcKey& key, KeyboardLayout layout, uint32_t state);
// The state mask after a key's press or release: a modifier holds its bit while down, Caps Lock
// turns Lock on and off at its press.
uint32_t x11StateAfterPress(const PcKey& key, uint32_t state);
uint32_t x11StateAfterRelease(const PcKey& key, uint32_t state);

}  // namespace vantorel
