#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// Opens a web address in the default browser.
class UrlLauncherHelper {
public:
    // True when the browser was started; a failure is only logged.
    static QCoro::Task<bool> openUrl(QString url);
    // Starts openUrl without waiting for it, as a click on a link does.
    static void openUrlDetached(QString url);
};

} // namespace kavren
