// SPDX-License-Identifier: GPL-3.0-or-later
// A main window for tests: in an empty working folder, in a headless session (timers stepped by
// hand, the letter clock fixed, boxes recorded).
#pragma once

#include "history/HistoryStore.h"
#include "platform/Application.h"
#include "replay/HeadlessSession.h"
#include "ui/MainWindow.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace vantorel::testing_support {

// The eight bytes of "Best.dat" holding two records.
inline QByteArray bestRecordBytes(int32_t typingBest, int32_t hittingBest)
{
    QByteArray bytes(8, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(uint32_t(typingBest) >> (8 * i));
        bytes[4 + i] = char(uint32_t(hittingBest) >> (8 * i));
    }
    return bytes;
}

class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        application().title = QStringLiteral("Vantorel");
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(previous);
    }

    void putBestFile(const QByteArray& bytes)
    {
        QFile f(dir.filePath(QStringLiteral("Best.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray bestFileOnDisk() const
    {
        QFile f(dir.filePath(QStringLiteral("Best.dat")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The practice game's prompts (while its weights are read, and with a history, none and an
    // unreadable one) that run past the client area's right edge.
    QStringList practicePromptsCutOff()
    {
        QStringList cut;
        const auto check = [&] {
            const QLabel* prompt = window->promptLabel();
            if (prompt->geometry().right() >= window->client()->width()) cut << prompt->text();
        };
        for (int history = 0; history < 3; ++history) {
            QFile::remove(dir.filePath(kHistoryFile));
            QDir(dir.path()).rmdir(kHistoryFile);
            if (history == 1) {
                GameRecord game;
                game.letter('A') = {1, 1, 0, 0, 300.0};
                game.letter('Q') = {1, 1, 0, 0, 900.0};
                HistoryStore(dir.filePath(kHistoryFile)).append(game);
            }
            if (history == 2) QDir(dir.path()).mkdir(kHistoryFile);
            window->menu().armPracticeGame->trigger();
            check();
            window->waitForLetterWeights();
            check();
        }
        return cut;
    }

    QTemporaryDir dir;
    QString previous;
    HeadlessSession session;
    RecordingModalUi& ui = session.boxes;
    std::unique_ptr<MainWindow> window;
};

}  // namespace vantorel::testing_support
