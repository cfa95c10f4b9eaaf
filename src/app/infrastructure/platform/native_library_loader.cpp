/*
 * Lists where the ONNX Runtime library may lie on Windows and loads the first candidate that
 * works, leaving it in the process.
 */
#include "infrastructure/platform/native_library_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kavren {

QStringList NativeLibraryLoader::onnxRuntimeCandidates()
{
#ifdef _WIN32
    const QString name = QStringLiteral("onnxruntime.dll");
    return {QDir(QCoreApplication::applicationDirPath()).filePath(name), QDir::current().filePath(name), name};
#else
    return {};
#endif
}

std::optional<QString> NativeLibraryLoader::preloadFirst(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        // A relative path is tested against the current directory, so a bare file name passes only
        // if the file lies there.
        if (!QFileInfo(candidate).isFile())
            continue;
        // Never unloaded: the library must stay for the rest of the process.
        QLibrary library(candidate);
        if (library.load())
            return candidate;
    }
    return std::nullopt;
}

} // namespace kavren
