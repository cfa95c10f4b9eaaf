#pragma once

#include "domain/entities/discovered_file.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QString>

#include <array>
#include <functional>

namespace kavren {

// Walks a library folder and decides which files belong to the library.
class DirectoryScanner {
public:
    static constexpr std::array<const char*, 7> supportedExtensions{".jpg", ".jpeg", ".png", ".webp",
                                                                    ".tif", ".tiff", ".bmp"};

    // The lower-cased extension of the path's last component, dot included; empty without one.
    static QString extensionOf(const QString& path);
    static bool isSupportedExtension(const QString& path);

    // Every supported, non-empty regular file below rootPath, in listing order, produced as the
    // consumer asks for it. isCancelled is asked before each listed entry; a consumer that stops
    // iterating stops the scan.
    QCoro::AsyncGenerator<DiscoveredFile> scanDirectory(QString rootPath, std::function<bool()> isCancelled);
};

} // namespace kavren
