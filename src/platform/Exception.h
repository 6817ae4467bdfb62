// SPDX-License-Identifier: GPL-3.0-or-later
// Error types raised by the program's handlers and caught by the default error report.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace vantorel {

// Base of every error the program raises on purpose; carries a display message.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A failed file step, with its numeric I/O code (see inOutCodeFromErrno; 100 is a read past the
// end of the file), from which the error box's message comes.
class InOutError : public Exception {
public:
    explicit InOutError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// The error box's message for an I/O code ("I/O ｴﾗｰ (N)" for a code without a message of its own).
QString inOutMessage(int code);

}  // namespace vantorel
