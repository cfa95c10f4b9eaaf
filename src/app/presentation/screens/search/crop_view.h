#pragma once

#include <QTimer>
#include <QWidget>

class QPushButton;
class QSpacerItem;
class QStackedLayout;

namespace kavren {

class CompactArrangement;
class CropArea;
class CropToolbar;
class ImageLoader;
class PhotoSearchController;
class StageMessage;
class WarningLine;

// The crop step: the toolbar, the picture with its crop rectangle, and the row to go back or search.
// Compact below 620 of its own width. While the picture loads a spinner stands in for it; when it is
// gone or cannot be decoded only a notice shows. Searching waits for a drawn picture.
class CropView : public QWidget {
    Q_OBJECT
public:
    CropView(PhotoSearchController& controller, ImageLoader& images, QWidget* parent = nullptr);

    void refresh();
    bool isCompact() const;
    // Whether the picture is missing or undecodable.
    bool showsUnavailable() const;

    CropToolbar* toolbar() const { return toolbar_; }
    CropArea* area() const { return area_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* returnButton() const { return return_; }
    WarningLine* blurWarning() const { return blurWarning_; }

    static constexpr int kCompactBelow = 620;

private:
    void arrange(bool compact);
    void showPage();
    void showSearchState();

    PhotoSearchController& controller_;
    QStackedLayout* pages_;
    QWidget* editor_;
    StageMessage* unavailable_;
    QPushButton* return_;
    CropToolbar* toolbar_;
    WarningLine* blurWarning_;
    CropArea* area_;
    QPushButton* back_;
    QSpacerItem* gap_;
    QPushButton* search_;
    QTimer spinning_; // turns the search button's spinner while a search runs
    int spinAngle_ = 0;
    bool fileExists_ = false;
    CompactArrangement* arrangement_;
};

} // namespace kavren
