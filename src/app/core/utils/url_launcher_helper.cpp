#include "core/utils/url_launcher_helper.h"

#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"

#include <QDesktopServices>
#include <QUrl>

namespace kavren {

QCoro::Task<bool> UrlLauncherHelper::openUrl(QString url)
{
    // The desktop's own URL handler, never a shell: the address cannot become a command.
    const QUrl parsed(url, QUrl::StrictMode);
    const bool isWebAddress = parsed.isValid() && (parsed.scheme() == QLatin1String("https") ||
                                                   parsed.scheme() == QLatin1String("http"));
    if (isWebAddress && QDesktopServices::openUrl(parsed))
        co_return true;
    AppLogger::warning(QStringLiteral("Failed to open URL in browser: ") + url, QStringLiteral("UrlLauncher"));
    co_return false;
}

void UrlLauncherHelper::openUrlDetached(QString url)
{
    startDetached([](QString address) -> QCoro::Task<> { co_await openUrl(std::move(address)); }(std::move(url)));
}

} // namespace kavren
