#pragma once

#include <QFrame>
#include <QPointer>

class QBoxLayout;

namespace kavren {

class BusyButton;
class FailedPhotosCard;
class HealthController;
class HealthTiles;
class MaintenanceCard;
class StatusBreakdownCard;
struct ScreenContext;

// The screen "Indexing & Storage": the health report's figures and the maintenance actions. Loads a
// fresh report once after its first frame; until then it shows the controller's last one.
class IndexHealthScreen : public QFrame {
    Q_OBJECT
public:
    // Width breakpoints of the page.
    static constexpr int kMediumFrom = 520;
    static constexpr int kWideFrom = 900;
    static constexpr int kCardsSideBySideFrom = 750;

    explicit IndexHealthScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~IndexHealthScreen() override;

    BusyButton* refreshButton() const { return refresh_; }
    HealthTiles* tiles() const { return tiles_; }
    StatusBreakdownCard* breakdownCard() const { return breakdown_; }
    MaintenanceCard* maintenanceCard() const { return maintenance_; }
    FailedPhotosCard* failedPhotosCard() const { return failed_; }
    bool cardsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The figures follow the library's changes only while they are shown.
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void arrange(int width);
    void follow(bool on);

    HealthController& controller_;
    BusyButton* refresh_;
    HealthTiles* tiles_;
    StatusBreakdownCard* breakdown_;
    MaintenanceCard* maintenance_;
    FailedPhotosCard* failed_;
    QBoxLayout* cards_;
    // The controller while this screen holds one of its followers (shown).
    QPointer<HealthController> following_;
};

} // namespace kavren
