#pragma once

#include <QFrame>

class QLabel;

namespace kavren {

// The sidebar's top: the app logo, "Kavren" and "by" with the maker's logo in the theme's variant.
// Clicking it opens the maker's website; hovering tints it with the accent.
class BrandBlock : public QFrame {
    Q_OBJECT
public:
    explicit BrandBlock(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showMakerLogo();
    void openWebsite();

    QLabel* makerLogo_;
    bool hovered_ = false;
    bool makerLogoDark_ = false;
};

} // namespace kavren
