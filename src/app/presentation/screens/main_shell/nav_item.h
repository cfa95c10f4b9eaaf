#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QVariantAnimation>

namespace kavren {

// One entry of the navigation panel: icon and label. A plain entry is semibold on a faint fill when
// selected; the primary-action entry is a pill with a one-pixel outline, filled with the primary colour
// when selected and faintly tinted otherwise. Fill changes animate over 200 ms.
class NavItem : public QAbstractButton {
    Q_OBJECT
public:
    NavItem(const QString& iconName, const QString& label, bool isPrimaryAction = false, QWidget* parent = nullptr);

    static constexpr int kFillAnimationMs = 200;

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    bool isPrimaryAction() const { return primaryAction_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QIcon icon_;
    QIcon invertedIcon_; // on the primary fill
    bool primaryAction_;
    bool selected_ = false;
    bool hovered_ = false;
    qreal fill_ = 0.0; // 0 unselected .. 1 selected, animated
    QVariantAnimation fillAnimation_;
};

} // namespace kavren
