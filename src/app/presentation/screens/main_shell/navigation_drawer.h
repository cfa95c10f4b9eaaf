#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace kavren {

// Covers its host: a panel that slides in from the left over the content, with the content dimmed
// behind it. A click on the dimmed part, or Escape, closes it.
class NavigationDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;

    explicit NavigationDrawer(QWidget* host);

    // Takes the panel and gives it the drawer's width.
    void setPanel(QWidget* panel, int width);
    // Gives the panel back (unparented from the drawer's layout; the caller places it).
    QWidget* takePanel();

    void openDrawer();
    void closeDrawer();
    // The state asked for last; the slide may still be running.
    bool isOpen() const { return open_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QWidget* panel_ = nullptr;
    int panelWidth_ = 0;
    bool open_ = false;
    qreal shown_ = 0.0; // 0 closed .. 1 open
    QVariantAnimation slide_;
};

} // namespace kavren
