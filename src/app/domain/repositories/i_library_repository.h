#pragma once

#include "domain/entities/library_root.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kavren {

// The folders the user added, newest first.
class ILibraryRepository {
public:
    virtual ~ILibraryRepository() = default;

    virtual QCoro::Task<std::vector<LibraryRoot>> getLibraryRoots() = 0;
    virtual QCoro::Task<LibraryRoot> addLibraryRoot(QString path) = 0;
    virtual QCoro::Task<std::optional<LibraryRoot>> getLibraryRootByPath(QString path) = 0;
    virtual QCoro::Task<> updateLibraryRoot(LibraryRoot root) = 0;
    virtual QCoro::Task<> removeLibraryRoot(qint64 id) = 0;
};

} // namespace kavren
