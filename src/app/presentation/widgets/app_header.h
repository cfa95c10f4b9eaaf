#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kavren {

class ElidedLabel;

// A screen's top bar: bold title and a one-sentence subtitle (both cut with an ellipsis), with the
// screen's actions. Lays itself out by its own width: compact below 650 (18 pt title, subtitle at most
// 2 lines, the actions in a horizontally scrollable row under the title), wide from 650 (22 pt title,
// 4 lines, the actions at the right end of the title row). The shell gives it the "Open Menu" action
// when the page has a drawer; screens only create it.
class AppHeader : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 650;

    // The header takes ownership of the action widgets.
    AppHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions = {},
              QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool isCompact() const { return compact_; }
    // Shows the menu button before the title, which runs `openMenu`; an empty function hides it.
    void setMenuAction(std::function<void()> openMenu);
    // No width of its own: the wide arrangement's actions would otherwise hold the window wider than the
    // compact one needs, and the header would never get narrow enough to turn compact.
    QSize minimumSizeHint() const override;
    QToolButton* menuButton() const { return menuButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool compact);

    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    QToolButton* menuButton_;
    QWidget* actionsRow_ = nullptr;
    QScrollArea* compactActions_ = nullptr;
    QVBoxLayout* column_;
    QHBoxLayout* titleRow_;
    std::function<void()> openMenu_;
    bool compact_ = false;
    bool arranged_ = false;
};

} // namespace kavren
