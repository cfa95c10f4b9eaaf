#pragma once

#include <QString>

#include <exception>

namespace kavren {

// What a user is told about a caught error: its message without the "Exception:" prefix, a type name
// or a stack trace. Logs keep errorText.
QString userMessage(const std::exception_ptr& error);

} // namespace kavren
