#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kavren {

// Base of every error this program raises itself: it carries its text form, which is what logs
// and user messages show.
class Error : public std::exception {
public:
    explicit Error(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}

    const QString& toString() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// The text form of any caught error: our own errors give theirs, standard exceptions their what().
QString errorText(const std::exception_ptr& error);

} // namespace kavren
