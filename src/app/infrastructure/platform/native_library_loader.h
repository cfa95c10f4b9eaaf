#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kavren {

// Puts a native library into the process ahead of its first use, from the place the program
// ships it, so that the later lookup by name finds that copy.
class NativeLibraryLoader {
public:
    // Where the model runtime's library may lie, in the order to try. Empty where the executables
    // find it through their RPATH.
    static QStringList onnxRuntimeCandidates();

    // Loads the first candidate that exists as a file and loads; yields it, or nothing. Failed
    // loads are passed over silently.
    static std::optional<QString> preloadFirst(const QStringList& candidates);
};

} // namespace kavren
