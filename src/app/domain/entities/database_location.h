#pragma once

#include <QString>

#include <optional>

namespace kavren {

// Where the library's database file lives, as the storage screen shows it.
struct DatabaseLocation {
    std::optional<QString> path; // absent for an in-memory database
};

} // namespace kavren
