#pragma once

#include <QString>
#include <QStringList>

namespace kavren {

// Outcome of a database integrity check; issues are in the order they were found.
struct DatabaseIntegrityReport {
    bool healthy = false;
    bool pragmaOk = false;
    bool fkOk = false;
    QStringList issues;

    QString toString() const
    {
        const auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("DatabaseIntegrityReport(healthy=%1, pragmaOk=%2, fkOk=%3, issues=%4)")
            .arg(text(healthy), text(pragmaOk), text(fkOk))
            .arg(issues.size());
    }
};

} // namespace kavren
