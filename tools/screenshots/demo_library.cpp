#include "demo_library.h"

#include "application/library/library_controller.h"
#include "core/di/service_locator.h"
#include "infrastructure/indexer/library_indexer.h"
#include "support/test_images.h"

#include <QCoro/QCoroTimer>
#include <QDir>

#include <chrono>

namespace kavren::screenshots {

namespace {

using namespace std::chrono_literals;

struct Shoot {
    const char* folder;
    int photos;
};

constexpr Shoot kShoots[] = {{"Weddings 2023", 14}, {"School Portraits", 10}, {"Studio Sessions", 8}};

} // namespace

DemoLibrary::DemoLibrary(const QString& home)
{
    if (home.isEmpty())
        temporary_.emplace();
    home_ = home.isEmpty() ? temporary_->path() : home;
    QDir().mkpath(rootFolder());
    QDir().mkpath(printFolder());
}

QString DemoLibrary::rootFolder() const
{
    return QDir(home_).filePath(QStringLiteral("Pictures/Archive"));
}

QString DemoLibrary::printFolder() const
{
    return QDir(home_).filePath(QStringLiteral("Pictures/Prints"));
}

QCoro::Task<> DemoLibrary::build(ServiceLocator& registry)
{
    int seed = 1;
    for (const Shoot& shoot : kShoots) {
        const QString folder = QDir(rootFolder()).filePath(QString::fromUtf8(shoot.folder));
        QDir().mkpath(folder);
        for (int i = 0; i < shoot.photos; ++i, ++seed) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(4100 + seed);
            photos_ << test::writeFile(folder, name, test::encodeImage(test::patternImage(900, 600, seed), "jpeg", 88));
        }
        co_await registry.get<LibraryController>().addFolder(folder);
    }
    auto& indexer = registry.get<LibraryIndexer>();
    do {
        co_await QCoro::sleepFor(100ms);
    } while (indexer.isRunning());
}

} // namespace kavren::screenshots
