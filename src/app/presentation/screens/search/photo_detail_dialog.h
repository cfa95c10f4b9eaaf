#pragma once

#include "application/search/search_types.h"

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kavren {

class CompactArrangement;
class ElidedLabel;
class PhotoSearchController;
class ResultPicture;
class ImageLoader;
class SnackBar;

// The customer's print beside the original in the library, with the original's facts and the actions
// to open it, reveal it or copy its path. At most 880 × 680; compact below 650 of its own width. It
// keeps the result it was opened with while the controller changes behind it.
class PhotoDetailDialog : public QDialog {
    Q_OBJECT
public:
    PhotoDetailDialog(SearchResult result, PhotoSearchController& controller, ImageLoader& images,
                      QWidget* parent = nullptr);

    // Opens a dialog over `parent`, window-modal; it deletes itself when closed. (Not `show`: that
    // name is QWidget's.)
    static PhotoDetailDialog* showOver(QWidget* parent, PhotoSearchController& controller, ImageLoader& images,
                                       const SearchResult& result);

    bool isCompact() const;
    QString badgeText() const;
    QStringList facts() const;
    bool showsPrint() const;
    ResultPicture* printPicture() const { return print_; }
    ResultPicture* originalPicture() const { return original_; }
    QPushButton* copyPathButton() const { return copyPath_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    QPushButton* openOriginalButton() const { return openOriginal_; }
    QToolButton* closeButton() const { return close_; }
    SnackBar* snackBar() const { return snackBar_; }
    // The failure of the last open or reveal, shown above the actions; empty while there is none.
    QString errorText() const;

    static constexpr int kCompactBelow = 650;
    static constexpr QSize kMaximumSize{880, 680};
    static constexpr int kPictureWidth = 880;

private:
    // Whether the result is shown as the very photo: a stronger outline and a check badge.
    bool isBest() const;
    QGridLayout* buildHeader();
    void buildPictures();
    void buildFacts(QHBoxLayout* row);
    QWidget* buildErrorRow();
    QGridLayout* buildActions();
    void showError(const QString& message);
    void loadPictures();
    void arrange(bool compact);
    void arrangeHeader(bool compact);
    void arrangePictures(bool compact);
    void arrangeActions(bool compact);

    SearchResult result_;
    PhotoSearchController& controller_;
    ImageLoader& images_;
    QGridLayout* header_;
    ElidedLabel* name_; // cut, so a long name never widens the dialog past a narrow window
    ElidedLabel* path_;
    QLabel* badge_;
    QWidget* badgeRow_; // the badge with its icon
    QToolButton* close_;
    QWidget* printBox_;
    QWidget* originalBox_;
    ResultPicture* print_;
    ResultPicture* original_;
    QHBoxLayout* widePictures_;
    QVBoxLayout* compactPictures_;
    QWidget* wideHolder_;
    QScrollArea* compactHolder_;
    QStringList facts_;
    QWidget* errorRow_ = nullptr;
    QLabel* error_ = nullptr;
    QGridLayout* actions_;
    QPushButton* copyPath_;
    QPushButton* openFolder_;
    QPushButton* openOriginal_;
    SnackBar* snackBar_;
    QString printSource_;
    QString originalSource_;
    CompactArrangement* arrangement_;
};

} // namespace kavren
