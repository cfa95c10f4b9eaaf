#pragma once

#include <QFrame>

class QLabel;

namespace kavren {

// A warning the user should heed but that blocks nothing: an alert icon and a line of text on a
// tinted strip outlined in the text colour.
class WarningLine : public QFrame {
    Q_OBJECT
public:
    explicit WarningLine(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    QLabel* text_;
};

} // namespace kavren
