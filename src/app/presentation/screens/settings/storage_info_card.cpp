#include "presentation/screens/settings/storage_info_card.h"

#include "core/utils/brand.h"
#include "core/utils/url_launcher_helper.h"
#include "presentation/screens/settings/diagnostic_row.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kavren {

namespace {

// The folder that holds the file, whichever separator the path uses.
QString folderOf(const QString& filePath)
{
    const qsizetype separator = std::max(filePath.lastIndexOf(u'/'), filePath.lastIndexOf(u'\\'));
    return separator > 0 ? filePath.left(separator) : filePath;
}

} // namespace

StorageInfoCard::StorageInfoCard(const std::optional<QString>& databasePath, QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    auto* title = new QLabel(QStringLiteral("App & Storage Information"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);
    column->addWidget(title);

    const QString storage =
        databasePath ? QDir::toNativeSeparators(folderOf(*databasePath)) : QStringLiteral("In-Memory / Local");
    rows_ = {
        new DiagnosticRow(QStringLiteral("Application Name"), QStringLiteral("Kavren"), {}, this),
        new DiagnosticRow(QStringLiteral("Version"), QStringLiteral("v" KAVREN_VERSION), {}, this),
        new DiagnosticRow(QStringLiteral("Parent Platform"), QStringLiteral("Orbisk (%1)").arg(brand::makerWebsite),
                          [] { UrlLauncherHelper::openUrlDetached(brand::makerWebsite); }, this),
        new DiagnosticRow(QStringLiteral("Storage Folder"), storage, {}, this),
        new DiagnosticRow(QStringLiteral("Security & Privacy"), QStringLiteral("All photos processed securely on your PC"),
                          {}, this),
    };
    for (DiagnosticRow* row : rows_)
        column->addWidget(row);
}

void StorageInfoCard::setCompact(bool compact)
{
    for (DiagnosticRow* row : rows_)
        row->setCompact(compact);
}

} // namespace kavren
