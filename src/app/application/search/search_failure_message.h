#pragma once

#include <QString>

#include <exception>

namespace kavren {

// What the user is told when a search fails, by the kind of failure: the model, the camera, the
// vector index (a storage failure) or the photo database; anything else asks for a clearer image.
QString searchFailureMessage(const std::exception_ptr& error);

// The message of a search over a library without indexed photos; the screen offers the way there.
QString emptyLibraryMessage();

} // namespace kavren
