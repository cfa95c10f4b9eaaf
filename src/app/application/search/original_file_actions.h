#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace kavren {

class IDesktopLauncher;

// What the user does with an original the search found: open it, show it in its folder, copy its
// path. Only image files that exist are handed to the desktop, so a crafted path can never make it
// run something else.
class OriginalFileActions : public QObject {
    Q_OBJECT
public:
    explicit OriginalFileActions(IDesktopLauncher& desktop, QObject* parent = nullptr);

    QCoro::Task<> open(QString path);
    QCoro::Task<> reveal(QString path);
    void copyPath(const QString& path);

Q_SIGNALS:
    // Opening or revealing failed; the message tells the user why.
    void failed(const QString& message);

private:
    enum class Kind { open, reveal };
    // Why the desktop is not given this path; none when it may be.
    static std::optional<QString> refusal(const QString& path, Kind kind);
    QCoro::Task<> launch(QString path, Kind kind);

    IDesktopLauncher& desktop_;
};

} // namespace kavren
