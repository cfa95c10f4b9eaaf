#pragma once

#include "domain/entities/library_root.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace kavren {

struct ScreenContext;
class ElidedLabel;
class FoldersTab;
class IndexingBanner;
class ModelStatePanel;
class LibraryController;
class PhotosTab;
class SnackBar;

// Where the studio manages its monitored folders and browses the indexed photos: header with the scan
// and add actions, the indexing banner, the folders and photos tabs with their counts and the error
// row. Everything comes from the library controller; the screen refreshes on its notifications.
class LibraryScreen : public QFrame {
    Q_OBJECT
public:
    explicit LibraryScreen(const ScreenContext& context, QWidget* parent = nullptr);

    QTabBar& tabBar() const { return *tabBar_; }
    FoldersTab& foldersTab() const { return *folders_; }
    PhotosTab& photosTab() const { return *photos_; }
    IndexingBanner& banner() const { return *banner_; }
    ModelStatePanel& modelState() const { return *modelState_; }
    QPushButton& scanButton() const { return *scanButton_; }
    // The error row's message, empty while the row is hidden.
    QString errorText() const;

private:
    void refresh();
    void confirmRemove(const LibraryRoot& root);

    LibraryController& library_;
    SnackBar& snackBar_;
    QPushButton* scanButton_;
    IndexingBanner* banner_;
    ModelStatePanel* modelState_;
    QTabBar* tabBar_;
    QFrame* errorRow_;
    ElidedLabel* errorMessage_;
    QStackedWidget* pages_;
    FoldersTab* folders_;
    PhotosTab* photos_;
};

} // namespace kavren
