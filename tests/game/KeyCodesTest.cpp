// Qt keys map onto the codes the game judges; no key maps to 0 or to a letter it is not.
#include "game/KeyCodes.h"

#include <Qt>
#include <gtest/gtest.h>

using namespace vantorel;

TEST(VirtualKeyCode, Table)
{
    struct Row { const char* name; int key; uint32_t scan; uint16_t code; };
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
        {"unknown key", Qt::Key_LaunchMail, 0, kOtherKey},
    };
    for (const Row& row : rows)
        EXPECT_EQ(virtualKeyCode(row.key, row.scan), row.code) << row.name;
    EXPECT_FALSE(kOtherKey == 0 || (kOtherKey >= 'A' && kOtherKey <= 'Z'));
}
