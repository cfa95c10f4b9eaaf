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
    // Whether the text is cut at the current width.
    bool isElided() const;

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
};

} // namespace kavren
