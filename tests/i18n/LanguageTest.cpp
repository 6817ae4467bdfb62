// SPDX-License-Identifier: GPL-3.0-or-later
// The language choice, the --language option, and the English texts once English is installed.
#include "platform/Language.h"
#include "platform/Exception.h"
#include "platform/IntervalTimer.h"
#include "results/ResultsWindow.h"
#include "support/MainWindowFixture.h"
#include "ui/AboutBox.h"
#include "ui/Program.h"
#include "ui/ReadmeDialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

using namespace vantorel;
using vantorel::testing_support::MainWindowFixture;

namespace {

// The first desktop language the game speaks wins, by its whole name or its language part; the
// option overrides the desktop when the game speaks it; Japanese when nothing matches.
TEST(ChooseLanguage, FirstSpokenDesktopLanguageOrTheOption)
{
    const QStringList spoken = {"ja", "en", "pt_BR"};
    struct Row {
        const char* what;
        QStringList desktop;
        const char* requested;
        const char* chosen;
    };
    const std::vector<Row> rows = {
        {"English (US)", {"en-US", "en-Latn-US", "en"}, "", "en"},
        {"English (UK), by the language part", {"en-GB", "en-Latn-GB"}, "", "en"},
        {"Japanese", {"ja-JP", "ja-Jpan-JP", "ja"}, "", "ja"},
        {"C or POSIX: no desktop language", {}, "", "ja"},
        {"a language without a translation", {"fr-FR", "fr-Latn-FR", "fr"}, "", "ja"},
        {"LANGUAGE=fr:en, the first one spoken", {"fr", "fr-FR", "en", "en-US"}, "", "en"},
        {"LANGUAGE=ja:en keeps Japanese", {"ja", "ja-JP", "en", "en-US"}, "", "ja"},
        {"a region's own translation", {"pt-BR", "pt"}, "", "pt_BR"},
        {"no region's translation, no language part", {"pt-PT", "pt"}, "", "ja"},
        {"--language en on a Japanese desktop", {"ja-JP", "ja"}, "en", "en"},
        {"--language ja on an English desktop", {"en-US", "en"}, "ja", "ja"},
        {"--language of a language not spoken", {"en-US", "en"}, "xx", "en"},
        {"--language in upper case is not a language code", {"ja-JP"}, "EN", "ja"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(chooseLanguage(row.desktop, QString::fromLatin1(row.requested), spoken),
                  QString::fromLatin1(row.chosen))
            << row.what;
}

// The translation built into the program is found, and loading it makes English current.
TEST(UseLanguage, EnglishIsBuiltInAndInstalls)
{
    EXPECT_EQ(spokenLanguages(), (QStringList{"ja", "en"}));
    EXPECT_FALSE(useLanguage(QStringLiteral("xx")));
    ASSERT_TRUE(useLanguage(QStringLiteral("en")));
    EXPECT_EQ(currentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(readmeFileName(), "Readme.en.txt");
    // The file errors in plain English; the report's full stop still follows its rule.
    EXPECT_EQ(inOutMessage(2), QStringLiteral("File not found"));
    EXPECT_EQ(inOutMessage(101), QStringLiteral("Disk full"));
    EXPECT_EQ(inOutMessage(103), QStringLiteral("I/O error (103)"));
}

// Under English every menu, item, label and caption of the main window is English, and within
// each menu no two items share an access key (a translation could give two the same letter).
class EnglishMainWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(useLanguage(QStringLiteral("en")));
        MainWindowFixture::SetUp();
    }
};

QChar accessKey(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

bool hasJapanese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3000) return true;
    return false;
}

TEST_F(EnglishMainWindow, MenusInEnglishWithDistinctAccessKeys)
{
    std::vector<QMenu*> menus;
    for (QAction* top : window->menuBar()->actions()) menus.push_back(top->menu());
    QSet<QChar> barKeys;
    for (QAction* top : window->menuBar()->actions()) {
        EXPECT_FALSE(hasJapanese(top->text())) << top->text().toStdString();
        EXPECT_FALSE(barKeys.contains(accessKey(top->text()))) << top->text().toStdString();
        barKeys.insert(accessKey(top->text()));
    }
    for (std::size_t i = 0; i < menus.size(); ++i) {
        QSet<QChar> keys;
        for (QAction* item : menus[i]->actions()) {
            if (item->isSeparator()) continue;
            EXPECT_FALSE(hasJapanese(item->text())) << item->text().toStdString();
            if (item->menu()) menus.push_back(item->menu());
            if (item->objectName() == QLatin1String("soundEffects")) continue;  // no access key, as in Japanese
            const QChar key = accessKey(item->text());
            EXPECT_FALSE(key.isNull()) << item->text().toStdString() << ": no access key";
            EXPECT_FALSE(keys.contains(key)) << item->text().toStdString() << ": access key taken";
            keys.insert(key);
        }
    }
    EXPECT_EQ(window->menu().game->title(), QStringLiteral("&Game"));
    EXPECT_EQ(window->menu().results->text(), QStringLiteral("&Results…"));
    EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("Touch Typing Game"));
    EXPECT_EQ(window->promptLabel()->text(), QStringLiteral("Press Space to start"));
}

TEST_F(EnglishMainWindow, CaptionAndCountdownLineInEnglish)
{
    putBestFile(testing_support::bestRecordBytes(40, 30));
    window->menu().armTypingGame->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorel - best 40 typed"));
    window->menu().armHittingGame->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorel - best 30 hit"));
    window->rules().judgeKey(32);  // Space starts it
    window->countdown(GameKind::Hitting)->trigger();
    EXPECT_EQ(window->countdownLine(), QStringLiteral("60 s left     0 hit"));
    // The practice game, its prompt while its weights are read and after, and the usual
    // prompt again for the next game.
    window->menu().armPracticeGame->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorel - practice"));
    EXPECT_EQ(window->promptLabel()->text(), QStringLiteral("Reading your results…"));
    window->waitForLetterWeights();
    EXPECT_EQ(window->promptLabel()->text(), QStringLiteral("No results, even: Space"));
    window->menu().armTypingGame->trigger();
    EXPECT_EQ(window->promptLabel()->text(), QStringLiteral("Press Space to start"));
}

TEST_F(EnglishMainWindow, PracticePromptsFitTheStrip)
{
    EXPECT_EQ(practicePromptsCutOff().join(QStringLiteral(" / ")).toStdString(), "");
}

TEST_F(EnglishMainWindow, DialogsInEnglish)
{
    AboutBox about(window.get());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vantorel"));
    EXPECT_FALSE(hasJapanese(about.comment->text()));
    ReadmeDialog viewer(window.get());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Vantorel Read me"));
    window->menu().results->trigger();
    ASSERT_NE(window->resultsWindow(), nullptr);
    EXPECT_EQ(window->resultsWindow()->windowTitle(), QStringLiteral("Vantorel - Results"));
    for (const QLabel* label : window->resultsWindow()->findChildren<QLabel*>())
        EXPECT_FALSE(hasJapanese(label->text())) << label->text().toStdString();
}

}  // namespace
