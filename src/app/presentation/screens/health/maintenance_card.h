#pragma once

#include <QFrame>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kavren {

class BusyButton;
class HealthController;

// The card "Integrity & Maintenance": reconcile the records with the files on disk, purge the rows of
// deleted files, the note of the last check, and which image model is loaded (or where it was looked
// for), so a studio sees at once why nothing gets indexed.
class MaintenanceCard : public QFrame {
    Q_OBJECT
public:
    explicit MaintenanceCard(HealthController& controller, QWidget* parent = nullptr);

    void refresh();
    // Compact: the buttons stacked full width.
    void setCompact(bool compact);

    BusyButton* reconcileButton() const { return reconcile_; }
    QPushButton* purgeButton() const { return purge_; }
    QLabel* lastCheckNote() const { return lastCheck_; }
    QLabel* modelHeadline() const { return modelHeadline_; }
    QLabel* modelPaths() const { return modelPaths_; }

private:
    HealthController& controller_;
    BusyButton* reconcile_;
    QPushButton* purge_;
    QBoxLayout* buttons_;
    QLabel* lastCheck_;
    QLabel* modelHeadline_;
    QLabel* modelPaths_;
};

} // namespace kavren
