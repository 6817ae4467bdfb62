// SPDX-License-Identifier: GPL-3.0-or-later
// The tables between the driver's words and the program's parts.
#include "replay/DriverVocabulary.h"

#include "game/Ball.h"
#include "game/Banner.h"
#include "game/GameRecord.h"
#include "game/LetterTile.h"
#include "history/HistoryStore.h"
#include "pictures/PictureList.h"
#include "platform/IntervalTimer.h"
#include "replay/JsonWriter.h"
#include "results/ResultsWindow.h"
#include "surface/DrawingSurface.h"
#include "surface/FrameTimer.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"
#include "ui/ReadmeDialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <utility>

namespace vantorel {
namespace {

using Menu = MainWindow::Menu;

constexpr std::pair<const char*, QAction * Menu::*> menuItems[] = {
    {"T1", &Menu::titleScreen},           {"U1", &Menu::armTypingGame},      {"I1", &Menu::resetTypingRecord},
    {"A1", &Menu::armHittingGame},        {"I2", &Menu::resetHittingRecord}, {"R1", &Menu::results},
    {"OptionSound", &Menu::soundEffects}, {"ReadmeR1", &Menu::readme},       {"About1", &Menu::about},
    {"P1", &Menu::armPracticeGame},
};

// A table of its own because the member type is QMenu* here, not QAction*. It is read the other
// way round: menuWord starts from a menu and looks for the word.
constexpr std::pair<const char*, QMenu * Menu::*> menus[] = {
    {"G1", &Menu::game},     {"U2", &Menu::typingGame}, {"A2", &Menu::hittingGame},
    {"S1", &Menu::settings}, {"Help1", &Menu::help},
};

// Column 1 comes first, so columns 1 and 3 set give "101000000". A byte other than 0 or 1 shows as
// '?' instead of passing for a set flag.
std::string flags(const OneBased<uint8_t, 9>& column)
{
    std::string out;
    for (int k = 1; k <= 9; ++k) out += column[k] == 0 ? '0' : column[k] == 1 ? '1' : '?';
    return out;
}

// An empty column (code 0) keeps its place as '.', so character k - 1 of the text belongs to
// column k. Codes 65, 0 and 200 in the first three columns begin the text with "A.?".
std::string letters(const OneBased<uint8_t, 9>& column)
{
    std::string out;
    for (int k = 1; k <= 9; ++k) {
        const uint8_t code = column[k];
        // The bounds leave out the space (32) and DEL (127), which would be hard to see in the
        // output; both become '?'.
        out += code == 0 ? '.' : (code > 32 && code < 127) ? static_cast<char>(code) : '?';
    }
    return out;
}

}  // namespace

QAction* menuItemNamed(MainWindow& window, const std::string& word)
{
    // The comparison is exact and case-sensitive: "U1" is found, "u1" is not.
    for (const auto& [itemWord, item] : menuItems)
        if (word == itemWord) return window.menu().*item;
    return nullptr;
}

std::string menuWord(const MainWindow& window, const QMenu& menu)
{
    // Menus are matched by address, not by title, so a menu that belongs to a different window
    // gives the empty word.
    for (const auto& [word, member] : menus)
        if (window.menu().*member == &menu) return word;
    return {};
}

// The order of the tests matters: ImageSprite comes after the three game sprites, so that one of
// those which is also an ImageSprite still gets its own word. The results are string literals,
// which the caller may keep and must not free.
const char* spriteWord(const Sprite& sprite)
{
    if (const auto* letter = dynamic_cast<const LetterTile*>(&sprite)) {
        static const char* const names[] = {"TType1", "TType2", "TType3", "TType4", "TType5",
                                            "TType6", "TType7", "TType8", "TType9"};
        // Columns count from 1 and the array from 0: column 3 reads names[2], "TType3". The column
        // must lie in 1 to 9.
        return names[letter->column() - 1];
    }
    if (dynamic_cast<const Ball*>(&sprite)) return "TTama";
    if (dynamic_cast<const Banner*>(&sprite)) return "TTitle";
    if (dynamic_cast<const ImageSprite*>(&sprite)) return "TImageSprite";
    return "TSprite";
}

// The dynamic type decides, not the window title, so a changed caption leaves the word as it is.
std::string dialogWord(const QDialog& dialog)
{
    if (dynamic_cast<const AboutBox*>(&dialog)) return "TAboutBox";
    if (dynamic_cast<const ReadmeDialog*>(&dialog)) return "TOKBottomDlg1";
    return "QDialog";
}

std::string windowLine(const MainWindow& window)
{
    // Writes [x, y, width, height]. Called right after key(), it makes the array that key's value.
    auto rect = [](JsonWriter& w, const QRect& r) {
        w.beginArray();
        // The cast picks the integer overload of value(); a plain int converts equally well to
        // int64_t, double and bool, so the call would be ambiguous.
        for (const int v : {r.x(), r.y(), r.width(), r.height()}) w.value(int64_t(v));
        w.endArray();
    };
    JsonWriter w;
    w.beginObject();
    w.key("zoom").value(int64_t(window.zoom()));
    w.key("shown").value(int64_t(window.shownZoom()));
    w.key("fullScreen").value(window.fullScreen());
    w.key("client");
    rect(w, window.client()->geometry());
    w.key("area");
    // A size only, width then height, unlike the four-number rectangles of "client" and
    // "playfield".
    w.beginArray().value(int64_t(window.centralWidget()->width())).value(int64_t(window.centralWidget()->height()));
    w.endArray();
    w.key("playfield");
    rect(w, window.playfieldSurface()->geometry());
    w.key("enabled");
    w.beginArray();
    for (QAction* zoom : window.menu().zooms)
        if (zoom->isEnabled()) w.value(int64_t(zoom->objectName().mid(4).toInt()));
    w.endArray();
    w.endObject();
    // jsonString escapes line breaks inside strings, so the word and its object stay on one line
    // of output.
    return "window " + w.text();
}

// Keys appear in the order of the calls below, so moving or renaming one changes the text that
// expected outputs are compared with. The window is only read.
std::string stateLine(const MainWindow& window)
{
    const GameState& state = window.rules().state();
    const MainWindow::Menu& menu = window.menu();
    JsonWriter w;
    w.beginObject();
    w.key("caption").value(window.windowTitle().toStdString());
    // isHidden() tells whether the label itself is hidden. isVisible() would also be false while a
    // parent window is not shown.
    w.key("label1").value(!window.promptLabel()->isHidden());
    w.key("label2").value(!window.titleLabel()->isHidden());
    w.key("line").value(window.countdownLine().toStdString());
    w.key("I1").value(menu.resetTypingRecord->isEnabled());
    w.key("I2").value(menu.resetHittingRecord->isEnabled());
    w.key("OptionSound").value(menu.soundEffects->isChecked());
    w.key("DXTimer1").value(window.frameTimer()->isEnabled());
    w.key("Timer1").value(window.countdown(GameKind::Typing)->isEnabled());
    w.key("Timer2").value(window.countdown(GameKind::Hitting)->isEnabled());
    w.key("ColumnLetter").value(letters(state.columnLetter));
    w.key("ColumnFalling").value(flags(state.columnFalling));
    w.key("ColumnHit").value(flags(state.columnHit));
    w.key("TypeBest").value(int64_t(state.typingBest));
    w.key("HitBest").value(int64_t(state.hittingBest));
    w.key("TypeSecondsLeft").value(int64_t(state.typingSecondsLeft));
    w.key("HitSecondsLeft").value(int64_t(state.hittingSecondsLeft));
    w.key("Score").value(int64_t(state.score));
    // The casts make this and the two armed fields print as numbers, not as true or false.
    w.key("TamaToRight").value(int64_t(state.ballMovesRight));
    w.key("TypeArmed").value(int64_t(state.typingArmed));
    w.key("HitArmed").value(int64_t(state.hittingArmed));

    const SpriteEngine& playfield = window.rules().playfield();
    // Sprites are listed in the order of the engine's children, which need not be the drawing
    // order; "draw" below gives that one.
    w.key("sprites").beginArray();
    for (const auto& child : playfield.children()) {
        const Sprite& s = *child;
        w.beginObject();
        w.key("class").value(spriteWord(s));
        w.key("x").value(s.x);
        w.key("y").value(s.y);
        w.key("w").value(s.width);
        w.key("h").value(s.height);
        w.key("z").value(s.zOrder());
        w.key("picture");
        // A sprite that is no ImageSprite, or has no picture set, gets null. Either way one value
        // must follow the key, or the writer would treat the next key as this one's value.
        const auto* image = dynamic_cast<const ImageSprite*>(&s);
        if (image && image->picture)
            w.value(image->picture->name.toStdString());
        else
            w.null();
        w.endObject();
    }
    w.endArray();
    // Words only, in the order of drawList(); position and size are found under "sprites".
    w.key("draw").beginArray();
    for (const Sprite* s : playfield.drawList()) w.value(spriteWord(*s));
    w.endArray();
    w.endObject();
    return "state " + w.text();
}

std::string historyLine(const GameRecord& record)
{
    JsonWriter w;
    w.beginObject();
    w.key("id").value(record.id);
    w.key("ended_utc").value(utcTimeText(record.playedAt.utcMs).toStdString());
    w.key("utc_offset_minutes").value(int64_t(record.playedAt.utcOffsetMinutes));
    w.key("game").value(gameKindName(record.game));
    w.key("count").value(int64_t(record.count));
    w.key("best_before").value(int64_t(record.bestBefore));
    w.key("new_best").value(record.newBest);
    w.key("letters").beginObject();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const LetterFigures& f = record.letter(letter);
        if (f == LetterFigures{}) continue;
        w.key(std::string(1, letter)).beginObject();
        w.key("stood").value(int64_t(f.stood));
        w.key("typed").value(int64_t(f.typed));
        w.key("dropped").value(int64_t(f.dropped));
        w.key("scored").value(int64_t(f.scored));
        w.key("mean_ms");
        if (f.meanTypeMs)
            w.value(*f.meanTypeMs);
        else
            w.null();
        w.endObject();
    }
    w.endObject();
    w.key("wrong_keys").beginObject();
    for (const auto& [code, times] : record.wrongKeys) w.key(std::to_string(code)).value(int64_t(times));
    w.endObject();
    w.endObject();
    return "history " + w.text();
}

// Rows and chart lines are passed on as the window words them, one array element each; without
// lines the arrays are empty.
std::string resultsLine(const ResultsWindow& window)
{
    JsonWriter w;
    w.beginObject();
    w.key("status").value(window.statusText().toStdString());
    w.key("games").beginArray();
    for (const QString& line : window.tableLines()) w.value(line.toStdString());
    w.endArray();
    w.key("letters").beginArray();
    for (const QString& line : window.letterChartLines()) w.value(line.toStdString());
    w.endArray();
    w.endObject();
    return "results " + w.text();
}

}  // namespace vantorel
