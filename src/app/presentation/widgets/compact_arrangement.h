#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace kavren {

// Switches a widget between its wide and compact arrangements by the widget's own width: each time
// a resize crosses the breakpoint, never for a resize that stays on one side. The widget starts
// wide: it arranges itself so once the arrangement exists. Owned by the widget it watches.
class CompactArrangement : public QObject {
public:
    using Arrange = std::function<void(bool compact)>;

    CompactArrangement(QWidget& widget, int compactBelow, Arrange arrange);

    bool isCompact() const { return compact_; }
    // Arranges for this width now, before any resize: a dialog sized for a narrow window must not
    // be held wide by its wide arrangement's minimum.
    void fit(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int compactBelow_;
    Arrange arrange_;
    bool compact_ = false;
};

} // namespace kavren
