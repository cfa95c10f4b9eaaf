#include "presentation/widgets/compact_arrangement.h"

#include <QResizeEvent>
#include <QWidget>

namespace kavren {

CompactArrangement::CompactArrangement(QWidget& widget, int compactBelow, Arrange arrange)
    : QObject(&widget), compactBelow_(compactBelow), arrange_(std::move(arrange))
{
    widget.installEventFilter(this);
}

void CompactArrangement::fit(int width)
{
    const bool compact = width < compactBelow_;
    if (compact == compact_)
        return;
    compact_ = compact;
    arrange_(compact);
}

bool CompactArrangement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fit(static_cast<QResizeEvent*>(event)->size().width());
    return false;
}

} // namespace kavren
