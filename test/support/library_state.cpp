#include "support/library_state.h"

#include "core/errors/error.h"
#include "core/utils/app_paths.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "support/wait_for.h"

namespace kavren::test {

LibraryState readLibraryState()
{
    LibraryState state;
    AppDatabase database;
    test::waitFor(database.init());
    for (const QVariantMap& row : database.sql().select("SELECT id, status, embedding_key FROM photos")) {
        const QString status = row.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("INDEXED")) {
            ++state.indexed;
            if (!row.value(QStringLiteral("embedding_key")).toString().isEmpty())
                state.indexedWithKey.insert(row.value(QStringLiteral("id")).toLongLong());
        } else if (status == QLatin1String("FAILED")) {
            ++state.failed;
        } else if (status == QLatin1String("DELETED")) {
            state.deleted.insert(row.value(QStringLiteral("id")).toLongLong());
        } else {
            ++state.unfinished;
        }
    }
    LocalVectorIndexService index;
    try {
        test::waitFor(index.initialize(AppPaths::vectorIndexPath()));
        for (const qint64 id : index.indexedPhotoIds())
            state.vectorIds.insert(id);
        state.indexLoads = true;
    } catch (...) {
        state.indexError = errorText(std::current_exception());
    }
    return state;
}

} // namespace kavren::test
