// SPDX-License-Identifier: GPL-3.0-or-later
// The default error report's text and the messages of the I/O codes.
#include "platform/Application.h"
#include "platform/Exception.h"
#include "replay/HeadlessSession.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vantorel;

// A full stop is added only when the message's last character sorts above ".".
TEST(ErrorReportText, FullStopRule)
{
    struct Row {
        const char* name;
        QString message;
        QString shown;
    };
    const Row rows[] = {
        {"closing bracket", "I/O ｴﾗｰ (103)", "I/O ｴﾗｰ (103)"},
        {"already a full stop", "done.", "done."},
        {"Japanese character", "ﾌｧｲﾙが見つかりません", "ﾌｧｲﾙが見つかりません."},
        {"empty message", "", ""},
        {"comma sorts below", "a,", "a,"},
        {"slash sorts above", "a/", "a/."},
    };
    for (const Row& row : rows) EXPECT_EQ(errorReportText(row.message), row.shown) << row.name;
}

TEST(InOutError, MessageTable)
{
    struct Row {
        int code;
        QString message;
    };
    const Row rows[] = {
        {2, "ﾌｧｲﾙが見つかりません"},
        {3, "不正なﾌｧｲﾙ名です"},
        {4, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"},
        {5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
        {100, "ﾌｧｲﾙの末尾以降を読み込みました"},
        {101, "ﾃﾞｨｽｸがいっぱいです"},
        {106, "入力値が数値ではありません"},
        {103, "I/O ｴﾗｰ (103)"},
        {112, "I/O ｴﾗｰ (112)"},
        {0, "I/O ｴﾗｰ (0)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(InOutError(row.code).message(), row.message) << row.code;
        EXPECT_EQ(InOutError(row.code).code(), row.code);
    }
}

// An error escaping a handler is shown with the application title; the rest of the handler is skipped.
TEST(DefaultErrorReport, GuardShowsAndSkipsTheRest)
{
    HeadlessSession session;
    RecordingModalUi& ui = session.boxes;
    application().title = "Vantorel";
    bool after = false;
    application().guard([&] {
        throw InOutError(2);
        after = true;
    });
    application().guard([&] { throw std::runtime_error("plain"); });
    EXPECT_FALSE(after);
    EXPECT_EQ(ui.errors, QStringList({"Vantorel|ﾌｧｲﾙが見つかりません.", "Vantorel|plain."}));
}
