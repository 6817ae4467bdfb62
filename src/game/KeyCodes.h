// Qt key events to the virtual-key codes the game judges.
#pragma once

#include <cstdint>

namespace vantorel {

// The code of a key: letters 65-90 whatever Shift and Caps Lock, Space 32, digits 48-57 from the
// key's position, and so on. A key without a code of its own gets kOtherKey, which is neither 0
// nor a letter, so it can never match a column.
constexpr uint16_t kOtherKey = 255;
// Digits are taken from the key's position, since Shift+1 arrives as "!".
uint16_t virtualKeyCode(int qtKey, uint32_t nativeScanCode);

} // namespace vantorel
