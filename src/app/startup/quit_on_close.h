#pragma once

#include <QObject>

namespace kavren {

// Ends the event loop once the watched window is closed, explicitly rather than through Qt's
// last-window bookkeeping, so a close request is honoured at any moment after the window is shown,
// also while work started at start-up still runs behind it.
class QuitOnClose : public QObject {
    Q_OBJECT
public:
    // Watches `window`, whose child it becomes.
    explicit QuitOnClose(QObject& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kavren
