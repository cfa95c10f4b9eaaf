#include "presentation/widgets/elided_label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace kavren {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), maxLines_(std::max(1, maxLines))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setMaxLines(int maxLines)
{
    maxLines = std::max(1, maxLines);
    if (maxLines == maxLines_)
        return;
    maxLines_ = maxLines;
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    elideMode_ = mode;
    update();
}

ElidedLabel::Layout ElidedLabel::layoutFor(int width) const
{
    Layout result;
    const QString content = text();
    if (content.isEmpty() || width <= 0)
        return result;
    const QFontMetrics metrics(font());
    QTextLayout textLayout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textLayout.setTextOption(option);
    textLayout.beginLayout();
    while (true) {
        QTextLine line = textLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (result.lines.size() == maxLines_ - 1) {
            // The last allowed line takes all that is left and is cut if it does not fit.
            const QString rest = content.mid(line.textStart()).simplified();
            const QString shown = metrics.elidedText(rest, elideMode_, width);
            result.elided = shown != rest;
            result.lines.append(shown);
            break;
        }
        result.lines.append(content.mid(line.textStart(), line.textLength()).trimmed());
    }
    textLayout.endLayout();
    return result;
}

bool ElidedLabel::isElided() const
{
    return layoutFor(contentsRect().width()).elided;
}

QString ElidedLabel::shownText() const
{
    return layoutFor(contentsRect().width()).lines.join(QLatin1Char('\n'));
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int natural = metrics.horizontalAdvance(text()) + 1;
    const QMargins margins = contentsMargins();
    return {natural + margins.left() + margins.right(), heightForWidth(natural + margins.left() + margins.right())};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")) * 2,
            QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = std::max<qsizetype>(1, layoutFor(width - margins.left() - margins.right()).lines.size());
    return lines * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    int y = area.top();
    for (const QString& line : layoutFor(area.width()).lines) {
        painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()), alignment() & Qt::AlignHorizontal_Mask,
                         line);
        y += metrics.lineSpacing();
    }
}

} // namespace kavren
