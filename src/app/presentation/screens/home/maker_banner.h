#pragma once

#include <QWidget>

namespace kavren {

// The maker's promotional picture in a box of fixed aspect ratio, with rounded corners, a thin border,
// a soft shadow and a small dark badge with the web address; a click opens the maker's website.
class MakerBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspectRatio = 1.9031903190319033; // width to height
    static constexpr int kShadow = 8;                          // room around the picture for the shadow

    explicit MakerBanner(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The picture's box inside the widget.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace kavren
