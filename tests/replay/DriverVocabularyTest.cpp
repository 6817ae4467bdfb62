// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's words: every menu word a script may use names an item of the main window, each
// a different one, and the words for the menus, sprites and dialogs are the ones scripts print.
#include "replay/DriverVocabulary.h"
#include "game/Ball.h"
#include "game/Banner.h"
#include "game/LetterTile.h"
#include "replay/HeadlessSession.h"
#include "replay/ScriptParser.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"
#include "ui/ReadmeDialog.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace vantorel;

TEST(DriverVocabulary, WordsMapOntoTheWindow)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    HeadlessSession session;
    {
        MainWindow window;
        std::set<QAction*> items;
        for (const std::string& word : scriptMenuNames()) {
            QAction* item = menuItemNamed(window, word);
            ASSERT_NE(item, nullptr) << word;
            items.insert(item);
        }
        EXPECT_EQ(items.size(), scriptMenuNames().size()) << "two words for one item";
        EXPECT_EQ(menuItemNamed(window, "G1"), nullptr) << "a menu is no item";

        const MainWindow::Menu& menu = window.menu();
        EXPECT_EQ(menuWord(window, *menu.game), "G1");
        EXPECT_EQ(menuWord(window, *menu.typingGame), "U2");
        EXPECT_EQ(menuWord(window, *menu.hittingGame), "A2");
        EXPECT_EQ(menuWord(window, *menu.settings), "S1");
        EXPECT_EQ(menuWord(window, *menu.help), "Help1");

        // The sprites of a hitting game, in creation order.
        Playfield& playfield = window.rules().playfield();
        playfield.removeAll();
        for (int column = 1; column <= 9; ++column) new LetterTile(playfield, column);
        new Ball(playfield);
        new Banner(playfield);
        std::vector<std::string> words;
        for (const auto& sprite : playfield.children()) words.push_back(spriteWord(*sprite));
        EXPECT_EQ(words, (std::vector<std::string>{"TType1", "TType2", "TType3", "TType4", "TType5", "TType6", "TType7",
                                                   "TType8", "TType9", "TTama", "TTitle"}));

        EXPECT_EQ(dialogWord(AboutBox(&window)), "TAboutBox");
        EXPECT_EQ(dialogWord(ReadmeDialog(&window)), "TOKBottomDlg1");
    }
    QDir::setCurrent(previous);
}
