#pragma once
// The exception kinds that the programs raise and the handler guard tells apart.

#include <QString>
#include <exception>
#include <optional>

// Base of every error of our own; the message is the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &message) { FMessage = message; FUtf8 = message.toUtf8(); }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The silent abort: ends an operation without any message (a non-zero result
// passed to Check, or a user's "Cancel").
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A text that does not convert to the number or value that was asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The settings store (the registry stand-in) could not read or write a value.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// A failure of the automation call itself (unknown name, wrong type, no control).
class EOleError : public Exception {
public:
    using Exception::Exception;
};

// The text shown for an error caught by catch (...): the message of our own
// errors and of standard ones, a generic text for anything else; nothing for
// the silent abort.
std::optional<QString> ExceptionMessage(const std::exception_ptr &error);
