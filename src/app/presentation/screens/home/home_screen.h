#pragma once

#include <QFrame>

class QGridLayout;

namespace kavren {

struct ScreenContext;
class HowItWorksCard;
class IndexingBanner;
class LibraryController;
class ModelStatePanel;
class StatCard;
class WelcomeCard;

// The dashboard: the indexing banner while a scan runs, the welcome card, three metric tiles (folders,
// photos ready, index status) side by side from 650 wide and stacked below, and "How It Works".
class HomeScreen : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 650;

    explicit HomeScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    IndexingBanner& banner() const { return *banner_; }
    ModelStatePanel& modelState() const { return *modelState_; }
    StatCard& folderTile() const { return *folders_; }
    StatCard& photosTile() const { return *photos_; }
    StatCard& statusTile() const { return *status_; }
    HowItWorksCard& howItWorks() const { return *howItWorks_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrange(bool compact);

    LibraryController& library_;
    IndexingBanner* banner_;
    ModelStatePanel* modelState_;
    WelcomeCard* welcome_;
    StatCard* folders_;
    StatCard* photos_;
    StatCard* status_;
    QGridLayout* tiles_;
    HowItWorksCard* howItWorks_;
    bool compact_ = false;
};

} // namespace kavren
