#pragma once

#include "application/search/search_types.h"

#include <QScrollArea>

#include <array>

class QPushButton;

namespace kavren {

// "Capture › Crop › Match Result": the badge of the current step is active. Not clickable; the row
// scrolls sideways when too narrow.
class StepBreadcrumbs : public QScrollArea {
    Q_OBJECT
public:
    explicit StepBreadcrumbs(QWidget* parent = nullptr);

    void setStep(SearchStep step);
    // Whether the badge with this text is shown active.
    bool isActive(const QString& badge) const;

private:
    std::array<QPushButton*, 3> badges_{};
};

} // namespace kavren
