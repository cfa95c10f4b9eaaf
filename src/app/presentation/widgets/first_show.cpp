#include "presentation/widgets/first_show.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kavren {

namespace {

// Watches its widget for the first show and then goes away.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch(QWidget& widget, std::function<void()> action) : QObject(&widget), action_(std::move(action))
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(action_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void runAfterFirstShow(QWidget& widget, std::function<void()> action)
{
    new FirstShowWatch(widget, std::move(action)); // owned by the widget
}

} // namespace kavren
