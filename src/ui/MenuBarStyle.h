// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar style.
#pragma once

#include <QProxyStyle>
#include <functional>

namespace vantorel {

// The desktop's style for the menu bar, but while a game is armed or runs the bar never takes the
// keyboard by itself: a lone Alt, or Esc out of a menu, would leave it holding the next keys,
// which then open menus instead of starting the game or scoring. Access keys with Alt held still
// open the menus, and on the title screen or with a result on show the bar behaves as the
// desktop's always does.
class MenuBarStyle final : public QProxyStyle {
public:
    MenuBarStyle(std::function<bool()> gameArmed, QObject* owner);
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    // The bar outlives the game as the window is taken down.
    void forgetGame() { gameArmed_ = nullptr; }

private:
    std::function<bool()> gameArmed_;
};

}  // namespace vantorel
