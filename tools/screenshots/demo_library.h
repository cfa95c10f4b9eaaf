#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTemporaryDir>

namespace kavren {
class ServiceLocator;
} // namespace kavren

namespace kavren::screenshots {

// A small studio archive of generated photos in a temporary folder, added to the library and indexed.
class DemoLibrary {
public:
    DemoLibrary();

    // Writes the photos, adds their folders through the library controller and waits for indexing.
    QCoro::Task<> build(ServiceLocator& registry);

    QString rootFolder() const { return root_.path(); }
    const QStringList& photoPaths() const { return photos_; }

private:
    QTemporaryDir root_;
    QStringList photos_;
};

} // namespace kavren::screenshots
