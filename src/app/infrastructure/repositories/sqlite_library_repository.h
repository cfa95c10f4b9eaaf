#pragma once

#include "domain/repositories/i_library_repository.h"

namespace kavren {

class AppDatabase;

// The library_roots table on the app's SQLite connection.
class SqliteLibraryRepository : public ILibraryRepository {
public:
    explicit SqliteLibraryRepository(AppDatabase& database);

    QCoro::Task<std::vector<LibraryRoot>> getLibraryRoots() override;
    QCoro::Task<LibraryRoot> addLibraryRoot(QString path) override;
    QCoro::Task<std::optional<LibraryRoot>> getLibraryRootByPath(QString path) override;
    QCoro::Task<> updateLibraryRoot(LibraryRoot root) override;
    QCoro::Task<> removeLibraryRoot(qint64 id) override;

private:
    AppDatabase& database_;
};

} // namespace kavren
