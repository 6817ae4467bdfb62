// SPDX-License-Identifier: GPL-3.0-or-later
// The Readme.txt shipped with the game: code page 932 text with CR LF line ends that the viewer reads whole.
#include "Version.h"
#include "ui/ReadmeText.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

QByteArray shippedReadme()
{
    QFile file(QStringLiteral(VANTOREL_SOURCE_DIR "/data/Readme.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

// Every break is CR LF, nothing hides text behind a byte 26, and every byte decodes.
TEST(ShippedReadme, CodePage932WithCrLfOnly)
{
    const QByteArray bytes = shippedReadme();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains('\x1a'));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR alone at " << i;
        } else if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF alone at " << i;
        }
    }
    const QString text = decodeCp932(std::string_view(bytes.constData(), size_t(bytes.size())));
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << "bytes that are not code page 932";
    // The Readme names the version of project(VERSION), as the About box does.
    EXPECT_TRUE(text.contains(QStringLiteral("Vantorel var") + kVersion)) << "the version";
    for (const char* expected : {"どれだけ打てるかな", "どれだけ当てられるかな", "Best.dat", ".ini", "ｹﾞｰﾑ", "設定",
                                 "ﾍﾙﾌﾟ", "成績(R)", "History.sqlite", "「NEW RECORD!」", "「TIME UP」"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The banners by what they read, not by their pictures' names.
    for (const char* unseen : {"「New」", "「End」"}) EXPECT_FALSE(text.contains(QString::fromUtf8(unseen))) << unseen;
}

}  // namespace
