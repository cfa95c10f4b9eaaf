#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace kavren {
class ServiceLocator;
} // namespace kavren

namespace kavren::screenshots {

// A small studio archive of generated photos, added to the library and indexed. It lives in a home
// folder as a studio keeps it (Pictures/Archive), or in a temporary folder when no home is given.
class DemoLibrary {
public:
    explicit DemoLibrary(const QString& home);

    // Writes the photos, adds their folders through the library controller and waits for indexing.
    QCoro::Task<> build(ServiceLocator& registry);

    QString rootFolder() const;
    // Pictures that are not in the library: customers' prints, bursts, new arrivals.
    QString printFolder() const;
    const QStringList& photoPaths() const { return photos_; }

private:
    std::optional<QTemporaryDir> temporary_; // only without a home
    QString home_;
    QStringList photos_;
};

} // namespace kavren::screenshots
