#pragma once

#include <QString>

namespace kavren {

// What the user is told when the search pipeline fails, chosen by keywords in the error's text.
QString searchFailureMessage(const QString& errorText);

} // namespace kavren
