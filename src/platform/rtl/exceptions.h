#pragma once

#include <QString>
#include <exception>
#include <string>

// Root of every error the program and its control libraries raise. Carries a
// user-readable message; what() gives it as UTF-8 for diagnostics.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : FMessage(message), FUtf8(message.toStdString()) {}
    ~Exception() override = default;

    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &message)
    {
        FMessage = message;
        FUtf8 = message.toStdString();
    }
    const char *what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// A text that is not a valid number, date or time.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Index outside a list: "List index out of bounds (%d)".
class EListError : public Exception
{
public:
    using Exception::Exception;
    static EListError OutOfBounds(int index)
    {
        return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
};

// A file or stream that cannot be opened, read or written.
class EFileError : public Exception
{
public:
    using Exception::Exception;
};

// A malformed XML document, or a missing element or attribute read without a guard.
class EXmlError : public Exception
{
public:
    using Exception::Exception;
};
