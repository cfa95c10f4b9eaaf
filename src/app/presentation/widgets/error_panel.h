#pragma once

#include <QFrame>

namespace kavren {

// A failure shown in place of what could not be built: a warning icon, a title, the failure's message
// and an optional detail line, all selectable so they can be copied into a report.
class ErrorPanel : public QFrame {
    Q_OBJECT
public:
    ErrorPanel(const QString& title, const QString& message, const QString& detail = {}, QWidget* parent = nullptr);

    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace kavren
