#pragma once

#include <QImage>
#include <QWidget>

namespace kavren {

// A picture box: the image cut to fill (cards) or shown whole (the detail dialog), a placeholder
// icon while there is none, an optional outline and an optional score badge on a dark pill.
class ResultPicture : public QWidget {
    Q_OBJECT
public:
    enum class Fit { fill, whole };

    explicit ResultPicture(Fit fit, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    bool hasImage() const { return !image_.isNull(); }
    // Badge text in the top-right corner; a strong badge has a solid white outline and an icon.
    void setBadge(const QString& text, bool strong);
    QString badge() const { return badge_; }
    void setOutline(double width, bool strong);
    void setCornerRadius(int radius) { radius_ = radius; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fit fit_;
    QImage image_;
    QString badge_;
    bool strongBadge_ = false;
    double outline_ = 0.0;
    bool strongOutline_ = false;
    int radius_ = 0;
};

} // namespace kavren
