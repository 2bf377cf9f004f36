#pragma once
// The ordinary error class and its family. Code that wraps an error catches
// `const Exception&` and raises a new one with its own prefix.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    ~Exception() override = default;

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// The silent abort: a cancelled operation, never shown to the user.
class EAbort : public Exception {
public:
    explicit EAbort(QString message = QStringLiteral("Operation aborted")) : Exception(std::move(message)) {}
};

// Platform errors.
class EConvertError : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };
class EFCreateError : public EInOutError { using EInOutError::EInOutError; };
class EFOpenError : public EInOutError { using EInOutError::EInOutError; };
class EResNotFound : public Exception { using Exception::Exception; };
class EOSError : public Exception { using Exception::Exception; };
class EDatabaseError : public Exception { using Exception::Exception; };
class ERegistryException : public Exception { using Exception::Exception; };
