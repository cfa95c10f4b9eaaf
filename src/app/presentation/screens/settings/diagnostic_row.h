#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace kavren {

// One label–value row of an information card. Without an action the value is selectable text, set in
// a monospace font when it holds a backslash or is a path; with one it is an underlined semibold link
// with a small external-link icon that runs the action. Wide: the label in a 180-wide column left of
// the value; compact: the label above the value.
class DiagnosticRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 180;

    DiagnosticRow(const QString& label, const QString& value, std::function<void()> onTap = {},
                  QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const;
    // The value's widget: a QLabel, or a QToolButton for a link.
    QWidget* valueWidget() const { return value_; }

private:
    QLabel* label_;
    QWidget* value_;
    QBoxLayout* layout_;
};

} // namespace kavren
