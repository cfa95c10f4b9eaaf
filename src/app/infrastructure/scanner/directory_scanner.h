#pragma once

#include "domain/entities/discovered_file.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QString>

#include <functional>

namespace kavren {

// Walks a library folder and decides which files belong to the library.
class DirectoryScanner {
public:
    // Every supported, non-empty regular file below rootPath, in listing order, produced as the
    // consumer asks for it. isCancelled is asked before each listed entry; a consumer that stops
    // iterating stops the scan.
    QCoro::AsyncGenerator<DiscoveredFile> scanDirectory(QString rootPath, std::function<bool()> isCancelled);
};

} // namespace kavren
