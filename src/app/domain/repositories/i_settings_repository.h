#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

// Text settings by key; a missing key means the reader's default applies.
class ISettingsRepository {
public:
    virtual ~ISettingsRepository() = default;

    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    virtual QCoro::Task<> setSetting(QString key, QString value) = 0;
};

} // namespace kavren
