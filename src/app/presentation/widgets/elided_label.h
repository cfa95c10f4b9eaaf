#pragma once

#include <QLabel>

namespace kavren {

// A word-wrapped label that shows at most `maxLines` lines and ends the last one with an ellipsis
// when the text does not fit. Styled like any QLabel (textStyle, secondaryText).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setMaxLines(int maxLines);
    int maxLines() const { return maxLines_; }
    // Where the last line is cut: at its end (the default) or in its middle, for names whose two
    // ends tell them apart (IMG_0001 … f4.jpg, a folder's drive and its last folders).
    void setElideMode(Qt::TextElideMode mode);
    // Whether the text is cut at the current width.
    bool isElided() const;
    // The lines as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        bool elided = false;
    };
    Layout layoutFor(int width) const;

    int maxLines_;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

} // namespace kavren
