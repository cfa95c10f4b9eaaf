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
    void setTitle(const QString& text);
    QLabel* titleLabel() const { return title_; }
    // Replaces the text of one of the grey lines.
    void setLine(std::size_t index, const QString& text);
    QString line(std::size_t index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_;
    std::vector<QLabel*> lines_;
};

} // namespace kavren
