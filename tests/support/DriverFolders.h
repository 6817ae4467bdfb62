// SPDX-License-Identifier: GPL-3.0-or-later
// The folders of a game started as the real one is, for tests that run the scripted driver in a
// process of its own: the driver linked as "vantorel" in bin/, and the working folder work/ with
// a Readme (the driver keeps its INI file, work/vantorel.ini, in its working folder).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

class DriverFolders {
public:
    // How a run of the driver ended.
    struct Run {
        bool finished = false;  // false: it did not start, or hung and was killed
        bool normalExit = false;
        int exitCode = -1;
        QByteArray output, errors;
    };

    explicit DriverFolders(const QString& driver)
    {
        QDir top(dir_.path());
        top.mkdir("bin");
        top.mkdir("work");
        linked_ = QFile::link(driver, program());
        put("work/Readme.txt", "a\r\n");
    }
    bool isValid() const { return dir_.isValid() && linked_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString program() const { return path("bin/vantorel"); }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        file.write(bytes);
    }
    QStringList entries(const QString& folder) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
    // Runs the driver in work/ with `script` on its standard input, for a minute at the most.
    Run run(const QByteArray& script) const
    {
        Run run;
        QProcess driver;
        driver.setWorkingDirectory(path("work"));
        driver.start(program(), {"-"});
        if (!driver.waitForStarted()) return run;
        driver.write(script);
        driver.closeWriteChannel();
        if (!driver.waitForFinished(60'000)) {
            driver.kill();
            driver.waitForFinished();
            return run;
        }
        run.finished = true;
        run.normalExit = driver.exitStatus() == QProcess::NormalExit;
        run.exitCode = driver.exitCode();
        run.output = driver.readAllStandardOutput();
        run.errors = driver.readAllStandardError();
        return run;
    }

private:
    QTemporaryDir dir_;
    bool linked_ = false;
};

}  // namespace testing_support
