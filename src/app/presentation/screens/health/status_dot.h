#pragma once

#include <QWidget>

namespace kavren {

// A small filled circle in one of four shades running from the theme's strongest text colour (shade 0)
// to a neutral grey (shade 3), so that rows marked with them can be told apart in either theme.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShades = 5;

    explicit StatusDot(int shade, QWidget* parent = nullptr);

    // The colour of a shade in the applied theme.
    static QColor shadeColour(int shade);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int shade_;
};

} // namespace kavren
