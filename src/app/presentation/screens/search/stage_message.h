#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

namespace kavren {

// A stage's centred message: a picture (an icon badge or a spinner), a bold title, lines of grey
// text and a row of buttons. The stage's widgets are given once; texts may change later.
class StageMessage : public QWidget {
    Q_OBJECT
public:
    StageMessage(QWidget* picture, const QString& title, const QStringList& lines,
                 const std::vector<QWidget*>& buttons = {}, QWidget* parent = nullptr);

    QString title() const;
    QLabel* titleLabel() const { return title_; }

private:
    QLabel* title_;
};

} // namespace kavren
