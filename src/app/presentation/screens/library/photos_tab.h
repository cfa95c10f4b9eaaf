#pragma once

#include <QStackedWidget>

class QLabel;

namespace kavren {

class ImageLoader;
class LibraryController;
class PaginationBar;
class PhotoGridModel;
class PhotoGridView;
class ProgressLine;

// The library's photos tab: a spinner while the first page loads, "No Photos Found" when nothing is
// indexed, else a thin loading line, the grid of the current page and the pagination bar (absent when
// there is only one page).
class PhotosTab : public QStackedWidget {
    Q_OBJECT
public:
    PhotosTab(LibraryController& library, ImageLoader& images, QWidget* parent = nullptr);

    void refresh();

    PhotoGridView& grid() const { return *grid_; }
    PhotoGridModel& model() const { return *model_; }
    PaginationBar& paginationBar() const { return *pagination_; }
    QString emptyHint() const;

Q_SIGNALS:
    // A photo card was clicked; the screen opens it and reports a failure.
    void openRequested(const QString& path);

private:
    QWidget* makeLoadingPage();
    QWidget* makeEmptyPage();
    QWidget* makeContentPage();

    LibraryController& library_;
    PhotoGridModel* model_;
    QWidget* loading_;
    QWidget* empty_;
    QWidget* content_;
    QLabel* emptyHint_ = nullptr;
    ProgressLine* loadingLine_ = nullptr;
    PhotoGridView* grid_ = nullptr;
    PaginationBar* pagination_ = nullptr;
    int shownPage_ = 0;
};

} // namespace kavren
