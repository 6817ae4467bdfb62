// SPDX-License-Identifier: GPL-3.0-or-later
// Catches the lines one logging category writes while it lives, with the category's info lines
// turned on (they are off by default), and turns them off again.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <cstring>

namespace vantorel::testing_support {

class LogCapture {
public:
    explicit LogCapture(const char* category) : category_(category)
    {
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("%1.info=true").arg(QLatin1String(category)));
    }
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        if (capture && context.category && std::strcmp(context.category, capture->category_) == 0)
            capture->lines_ << message;
        else if (capture && capture->previous_)
            capture->previous_(type, context, message);
    }

    const char* category_;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

}  // namespace vantorel::testing_support
