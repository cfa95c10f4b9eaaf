#pragma once

#include "application/search/search_types.h"

#include <QFrame>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kavren {

// The crop step's tools on a tinted panel: the six preset chips, "Auto Boundary", rotate and reset.
// Wide: one row. Compact: the chips on the first row, the buttons on the second.
class CropToolbar : public QFrame {
    Q_OBJECT
public:
    explicit CropToolbar(QWidget* parent = nullptr);

    void setSelectedPreset(const AspectRatioPreset& preset);
    void setCompact(bool compact);

    QPushButton* chip(const QString& label) const;
    QPushButton* autoBoundaryButton() const { return autoBoundary_; }
    QToolButton* rotateButton() const { return rotate_; }
    QToolButton* resetButton() const { return reset_; }

Q_SIGNALS:
    // Only for a chip that was not selected.
    void presetChosen(const AspectRatioPreset& preset);
    void autoBoundaryClicked();
    void rotateClicked();
    void resetClicked();

private:
    QGridLayout* grid_;
    QLabel* label_;
    QScrollArea* chips_;
    std::vector<QPushButton*> chipButtons_;
    QPushButton* autoBoundary_;
    QToolButton* rotate_;
    QToolButton* reset_;
    QString selected_;
    bool compact_ = false;
    bool arranged_ = false;
};

} // namespace kavren
