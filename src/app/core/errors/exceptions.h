#pragma once

#include "core/errors/error.h"

namespace kavren {

// A caller passed a value the operation cannot take.
class ArgumentError : public Error {
public:
    explicit ArgumentError(const QString& message)
        : Error(QStringLiteral("Invalid argument(s): ") + message) {}
};

// An operation was called in a state that does not allow it.
class StateError : public Error {
public:
    explicit StateError(const QString& message) : Error(QStringLiteral("Bad state: ") + message) {}
};

// A general failure whose text form is "Exception: " followed by its message.
class GeneralException : public Error {
public:
    explicit GeneralException(const QString& message)
        : Error(QStringLiteral("Exception: ") + message), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The camera failed to open or to take a still. Its text form stays that of a general failure;
// the type lets a screen word it as a camera's trouble.
class CameraFailure : public GeneralException {
public:
    using GeneralException::GeneralException;
};

// An input file that does not exist.
class FileNotFoundException : public Error {
public:
    explicit FileNotFoundException(const QString& path)
        : Error(QStringLiteral("FileNotFoundException: %1 does not exist.").arg(path)), path_(path) {}
    const QString& path() const noexcept { return path_; }

private:
    QString path_;
};

} // namespace kavren
