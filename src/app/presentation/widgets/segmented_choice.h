#pragma once

#include <QWidget>

#include <vector>

class QButtonGroup;
class QPushButton;

namespace kavren {

// A row of joined, single-selection segments: the selected one filled with the primary colour. The
// user cannot empty the selection (choosing the selected segment again does nothing).
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString iconName; // empty: no icon
    };

    explicit SegmentedChoice(const std::vector<Segment>& segments, int selectedIndex = 0, QWidget* parent = nullptr);

    int selectedIndex() const;
    // Changes the selection without emitting `selected` (a screen's refresh uses it).
    void setSelectedIndex(int index);
    QPushButton* segmentButton(int index) const;
    int count() const;

Q_SIGNALS:
    // The user chose another segment.
    void selected(int index);

private:
    QButtonGroup* group_;
    int lastSelected_ = -1;
};

} // namespace kavren
