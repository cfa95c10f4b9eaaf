#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kavren::test {

// Points the per-user data folder at a fresh temporary folder for as long as it exists.
class TempDataHome {
public:
    TempDataHome() : previous_(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", dir_.path().toUtf8()); }
    ~TempDataHome() { qputenv("XDG_DATA_HOME", previous_); }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

} // namespace kavren::test
