#include "application/search/original_file_actions.h"

#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/app_logger.h"
#include "domain/entities/image_file_types.h"
#include "domain/services/i_desktop_launcher.h"

#include <QFileInfo>

#include <optional>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("Search");
} // namespace

OriginalFileActions::OriginalFileActions(IDesktopLauncher& desktop, QObject* parent)
    : QObject(parent), desktop_(desktop)
{
}

QCoro::Task<> OriginalFileActions::open(QString path)
{
    co_await launch(std::move(path), Kind::open);
}

QCoro::Task<> OriginalFileActions::reveal(QString path)
{
    co_await launch(std::move(path), Kind::reveal);
}

void OriginalFileActions::copyPath(const QString& path)
{
    desktop_.copyToClipboard(path);
}

std::optional<QString> OriginalFileActions::refusal(const QString& path, Kind kind)
{
    const bool reveal = kind == Kind::reveal;
    if (!ImageFileTypes::isSupportedExtension(path)) {
        if (!reveal)
            AppLogger::warning(QStringLiteral("Security: Blocked attempt to launch non-image file: %1").arg(path),
                               QStringLiteral("Security"));
        return (reveal ? QStringLiteral("Security restriction: Cannot inspect non-image file: %1")
                       : QStringLiteral("Security restriction: Cannot open non-image file: %1"))
            .arg(path);
    }
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Original file not found on disk: %1").arg(path);
    return std::nullopt;
}

QCoro::Task<> OriginalFileActions::launch(QString path, Kind kind)
{
    if (const auto refused = refusal(path, kind)) {
        Q_EMIT failed(*refused);
        co_return;
    }
    const bool reveal = kind == Kind::reveal;
    AppLogger::info((reveal ? QStringLiteral("Revealing file in Explorer: %1") : QStringLiteral("Launching original photo: %1"))
                        .arg(path),
                    kTag);
    try {
        if (reveal)
            co_await desktop_.revealFile(path);
        else
            co_await desktop_.openFile(path);
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::warning((reveal ? QStringLiteral("Failed to open containing folder: ")
                                   : QStringLiteral("Failed to launch original photo: ")) +
                               errorText(error),
                           kTag);
        Q_EMIT failed((reveal ? QStringLiteral("Could not open folder: ") : QStringLiteral("Could not open photo: ")) +
                      userMessage(error));
    }
}

} // namespace kavren
