// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MenuBarStyle.h"

#include <QApplication>

namespace vantorel {

MenuBarStyle::MenuBarStyle(std::function<bool()> gameArmed, QObject* owner)
    : QProxyStyle(QApplication::style()->name()), gameArmed_(std::move(gameArmed))
{
    setParent(owner);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation && gameArmed_ && gameArmed_()) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace vantorel
