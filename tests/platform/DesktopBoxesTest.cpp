// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's boxes: where they open, one button style in all of them, and the keyboard back
// with the game once a box or dialog has closed.
#include "platform/FramePlacement.h"
#include "platform/MainWindowBase.h"
#include "platform/ModalUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// The desktop's style on X11 puts icons on a box's standard buttons (a green arrow on OK);
// Qt's offscreen platform does not, so this style does it here.
class IconButtonsStyle final : public QProxyStyle {
public:
    IconButtonsStyle() : QProxyStyle(QStringLiteral("fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Once the next modal window is open: runs `act` on it.
void whenOpen(const std::function<void(QWidget&)>& act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(*open);
        }
    });
    poll->start(5);
}

struct Buttons {
    QStringList texts;
    int withIcon = 0;
};
// Notes the box's buttons and clicks the one with text `click`.
std::function<void(QWidget&)> noteAndClick(Buttons& seen, const QString& click)
{
    return [&seen, click](QWidget& open) {
        auto* box = qobject_cast<QMessageBox*>(&open);
        ASSERT_TRUE(box);
        QAbstractButton* target = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            seen.texts << button->text();
            seen.withIcon += !button->icon().isNull();
            if (button->text() == click) target = button;
        }
        ASSERT_TRUE(target);
        target->click();
    };
}

}  // namespace

// Every box has text-only buttons, whatever the style gives standard buttons; and after each
// box or dialog the main window has the keyboard again (here another window had it before:
// on the offscreen platform, as without a window manager, nobody else would give it back).
TEST(DesktopBoxes, TextOnlyButtonsAndTheKeyboardBackWithTheMainWindow)
{
    QApplication::setStyle(new IconButtonsStyle);
    MainWindowBase mainWindow;
    mainWindow.show();
    DesktopModalUi ui;
    QWidget other;
    auto otherWindowHasTheKeyboard = [&other] {
        other.show();
        other.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &other);
    };

    otherWindowHasTheKeyboard();
    Buttons error;
    whenOpen(noteAndClick(error, QStringLiteral("OK")));
    ui.showError(QStringLiteral("Vantorel"), QStringLiteral("ﾌｧｲﾙが見つかりません."));
    EXPECT_EQ(error.texts, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(error.withIcon, 0) << "the error box's OK";
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &mainWindow) << "after the error box";

    otherWindowHasTheKeyboard();
    Buttons confirmation;
    whenOpen(noteAndClick(confirmation, QStringLiteral("いいえ(&N)")));
    EXPECT_FALSE(ui.confirm(QStringLiteral("本当に初期化しますか？"), QStringLiteral("確認")));
    EXPECT_EQ(confirmation.texts, QStringList({QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
    EXPECT_EQ(confirmation.withIcon, 0);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &mainWindow) << "after the confirmation box";

    otherWindowHasTheKeyboard();
    QDialog dialog(&mainWindow);
    whenOpen([](QWidget& open) { static_cast<QDialog&>(open).accept(); });
    EXPECT_EQ(ui.execDialog(dialog), QDialog::Accepted);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &mainWindow) << "after a dialog";
}

// A box's frame is centred in the screen's available area, halves rounded down; a box larger
// than the area keeps its title bar and left edge on the screen.
TEST(DesktopBoxes, CentredByTheFrame)
{
    struct Row {
        const char* name;
        QRect area;
        QSize outer;
        QPoint at;
    };
    const Row rows[] = {
        {"Readme viewer framed on 1024 x 768", {0, 0, 1024, 768}, {533, 386}, {245, 191}},
        {"an area beside a panel", {100, 50, 800, 600}, {200, 100}, {400, 300}},
        {"wider than the area", {0, 0, 1024, 768}, {1064, 751}, {0, 8}},
        {"larger than the area", {10, 20, 500, 300}, {600, 400}, {10, 20}},
    };
    for (const Row& row : rows) {
        const QPoint at = centredIn(row.area, row.outer);
        EXPECT_EQ(at.x(), row.at.x()) << row.name;
        EXPECT_EQ(at.y(), row.at.y()) << row.name;
    }
}
