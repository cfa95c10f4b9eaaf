#pragma once

#include <QObject>

namespace kavren {

// The desktop's light or dark preference, which the "system" theme mode follows.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    // The desktop switched between light and dark.
    void changed();
};

} // namespace kavren
