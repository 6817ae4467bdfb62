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

// A failed file step, with the run time's numeric I/O code (system errno, 100, 101, 103, ...).
class InOutError : public Exception {
public:
    explicit InOutError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// The run time's message for an I/O code.
QString inOutMessage(int code);

}  // namespace vantorel
