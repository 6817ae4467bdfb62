// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted driver's words for the program's parts: the names its scripts and its output use.
#pragma once

#include <string>

class QAction;
class QDialog;
class QMenu;

namespace vantorel {

class MainWindow;
class ResultsWindow;
class Sprite;
struct GameRecord;

// Scripts and expected outputs were written with the names of the program this game rebuilds
// (menu items T1, U1, ..., the state keys TypeBest, DXTimer1, ..., the sprite classes TType1,
// TTama, TTitle, the dialogs TAboutBox and TOKBottomDlg1). They stay the driver's words; the
// code has names of its own, and the tables here map between the two.

// The menu item a script names (`menu U1`), or nullptr for a name that is no item.
QAction* menuItemNamed(MainWindow& window, const std::string& word);
// The word for a menu of the menu bar (G1, U2, A2, S1, Help1); "" for another menu.
std::string menuWord(const MainWindow& window, const QMenu& menu);
// The word for a sprite's kind: TType1 ... TType9, TTama, TTitle (TImageSprite, TSprite for others).
const char* spriteWord(const Sprite& sprite);
// The word for a dialog: TAboutBox, TOKBottomDlg1 ("QDialog" for another).
std::string dialogWord(const QDialog& dialog);

// The `state` line of `dump`: the caption, the strip, the menu items, the timers, the game
// state and the sprites as one JSON object.
std::string stateLine(const MainWindow& window);

// The `window` line: the window's zoom factor, the factor shown, full screen or not, where the
// client area stands in the area below the menu bar, the playfield, the factors enabled.
std::string windowLine(const MainWindow& window);

// A line of `history`: one stored game as a JSON object, its keys the columns of the file's
// tables (the letters that stood, by letter; the wrong keys, by key code).
std::string historyLine(const GameRecord& record);

// The `results` line: what the results window shows, its status line, the rows of its table of
// the last games and its two letter charts' titles with their legends, as one JSON object.
std::string resultsLine(const ResultsWindow& window);

}  // namespace vantorel
