#pragma once

#include <QStackedWidget>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kavren {

class ImageLoader;
class LibraryController;
class PaginationBar;
class PhotoGridModel;
class PhotoGridView;
class ProgressLine;

// The library's photos tab: a spinner while the first page loads, "No Photos Found" when nothing is
// indexed, else a search field for the file name and the order of the photos, a thin loading line, the
// grid of the current page (or a line saying that no name matches) and the pagination bar (absent when
// there is only one page).
class PhotosTab : public QStackedWidget {
    Q_OBJECT
public:
    PhotosTab(LibraryController& library, ImageLoader& images, QWidget* parent = nullptr);

    void refresh();

    PhotoGridView& grid() const { return *grid_; }
    PhotoGridModel& model() const { return *model_; }
    PaginationBar& paginationBar() const { return *pagination_; }
    QLineEdit& nameFilter() const { return *nameFilter_; }
    QComboBox& orderChoice() const { return *order_; }
    QString emptyHint() const;
    // Said instead of the grid when the name filter keeps no photo; empty otherwise.
    QString noMatchText() const;

    // How long typing may pause before the filter applies.
    static constexpr int kFilterDelayMs = 250;

Q_SIGNALS:
    // A photo card was clicked; the screen opens it and reports a failure.
    void openRequested(const QString& path);

private:
    QWidget* makeLoadingPage();
    QWidget* makeEmptyPage();
    QWidget* makeContentPage();
    QWidget* makeListingRow(QWidget* parent);
    void showListing();
    void applyListing();

    LibraryController& library_;
    PhotoGridModel* model_;
    QWidget* loading_;
    QWidget* empty_;
    QWidget* content_;
    QLabel* emptyHint_ = nullptr;
    ProgressLine* loadingLine_ = nullptr;
    PhotoGridView* grid_ = nullptr;
    PaginationBar* pagination_ = nullptr;
    QLineEdit* nameFilter_ = nullptr;
    QComboBox* order_ = nullptr;
    QLabel* noMatch_ = nullptr;
    QTimer filterDelay_;
    int shownPage_ = 0;
};

} // namespace kavren
