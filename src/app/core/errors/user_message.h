#pragma once

#include <QString>

#include <exception>

namespace kavren {

// What a user is told about a caught error: its message without the "Exception:" prefix, a type name
// or a stack trace. Logs keep errorText.
QString userMessage(const std::exception_ptr& error);
// The same for an error's text form kept as text (a failed photo's stored message): its leading kind
// ("Exception: ", "Bad state: ", "AppFailure(code): " …) is left out.
QString userMessage(const QString& errorText);

} // namespace kavren
