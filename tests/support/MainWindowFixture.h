// A main form for tests: in an empty working folder, timers stepped by hand, boxes recorded.
#pragma once

#include "ui/MainWindow.h"
#include "platform/Application.h"
#include "support/RecordingUi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace vantorel::testing_support {

// The eight bytes of "Best.dat" holding two records.
inline QByteArray bestRecordBytes(int32_t typeBest, int32_t hitBest)
{
    QByteArray bytes(8, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(uint32_t(typeBest) >> (8 * i));
        bytes[4 + i] = char(uint32_t(hitBest) >> (8 * i));
    }
    return bytes;
}

class MainFormFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        Application.Title = QStringLiteral("Vantorel");
        Application.steppedByHand = true;
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        form.reset();
        Application.steppedByHand = false;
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

    QTemporaryDir dir;
    QString previous;
    RecordingUi ui;
    std::unique_ptr<TForm1> form;
};

} // namespace vantorel::testing_support
