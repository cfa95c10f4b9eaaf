// Folder watching under load: 1,000 photos copied into a watched root in one burst, then 500 of
// them renamed and 250 deleted while they are being indexed (test model). Prints the time from the
// first copy until the table and the vector index are exactly right, and whether they were.
#include "core/utils/app_paths.h"
#include "infrastructure/indexer/watch_load_scenario.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace kavren;
using namespace std::chrono_literals;

namespace {

constexpr int kPhotos = 1000;

QCoro::Task<int> run()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QTemporaryDir folder;
    test::WatchLoadScenario scenario(kPhotos, QStringLiteral(KAVREN_TEST_MODEL));
    const test::WatchLoadOutcome outcome = co_await scenario.run(folder.path(), 600s);
    for (const QString& problem : outcome.problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::printf("settle_s: %.2f\n", outcome.settleSeconds);
    std::printf("checks_passed: %d\n", outcome.problems.isEmpty() ? 1 : 0);
    co_return outcome.problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    return QCoro::waitFor(run());
}
