#pragma once

#include <QStyledItemDelegate>

namespace kavren {

// Paints a photo card of a grid: the thumbnail filling the image area and cropped to it (a faint
// placeholder while it loads, a grey image icon when there is none), and the file name in one line
// under it, cut with an ellipsis.
class PhotoCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 12;        // between neighbouring cards
    static constexpr int kNameHeight = 34; // the name line under the image

    using QStyledItemDelegate::QStyledItemDelegate;

    // The grid cell every card is given (card plus gap), set by the view from its width.
    void setCellSize(QSize size) { cellSize_ = size; }

    // The card inside a grid cell, and the name line inside the card.
    static QRect cardRect(const QRect& cell);
    static QRect nameRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize cellSize_;
};

} // namespace kavren
