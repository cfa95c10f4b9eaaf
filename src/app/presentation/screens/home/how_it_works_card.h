#pragma once

#include <QFrame>

class QBoxLayout;

namespace kavren {

class MakerBanner;

// The three steps of using the program beside the maker's banner (widths 11 : 10) from 760 wide, the
// banner under the steps when narrower.
class HowItWorksCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = 760;

    explicit HowItWorksCard(QWidget* parent = nullptr);

    bool isSideBySide() const { return sideBySide_; }
    const MakerBanner& banner() const { return *banner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    QWidget* steps_;
    MakerBanner* banner_;
    QBoxLayout* body_;
    bool sideBySide_ = true;
};

} // namespace kavren
