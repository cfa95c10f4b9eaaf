#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// Opens a web address in the default browser.
class UrlLauncherHelper {
public:
    // True when the browser was started; a failure is only logged.
    static QCoro::Task<bool> openUrl(QString url);
};

} // namespace kavren
