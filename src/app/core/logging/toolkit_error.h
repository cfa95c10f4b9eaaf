#pragma once

#include <QString>

#include <exception>

namespace kavren {

// Logs an error of the UI toolkit (building, laying out, painting or handling events) with the one
// log line the toolkit error hook uses: "Qt error: {description}", SEVERE, tag "Qt".
void logToolkitError(const QString& description, const std::exception_ptr& error = nullptr);

} // namespace kavren
