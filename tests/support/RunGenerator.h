// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one of the asset generators into a folder, for the tests that check its output.
#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace vantorel::testing_support {

// Fails the calling test when the generator does not finish normally with status 0.
inline void runGenerator(const QString& program, const QString& folder)
{
    QProcess generator;
    generator.start(program, {folder});
    ASSERT_TRUE(generator.waitForFinished(120000)) << program.toStdString() << " did not finish";
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
}

}  // namespace vantorel::testing_support
