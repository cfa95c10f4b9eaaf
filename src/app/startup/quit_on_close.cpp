#include "startup/quit_on_close.h"

#include <QCoreApplication>
#include <QEvent>

namespace kavren {

QuitOnClose::QuitOnClose(QObject& window) : QObject(&window)
{
    window.installEventFilter(this);
}

bool QuitOnClose::eventFilter(QObject* watched, QEvent* event)
{
    // Queued: the loop ends after the close has been handled, from the main loop itself.
    if (event->type() == QEvent::Close)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace kavren
