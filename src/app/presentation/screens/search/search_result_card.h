#pragma once

#include "application/search/search_types.h"

#include <QFrame>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace kavren {

class ElidedLabel;
class PhotoSearchController;
class ResultPicture;
class ImageLoader;

// One match as a tile: the picture (thumbnail, else the original, else a placeholder) with its score
// badge, the file name and its folder (both cut in the middle, so that the ends that tell them apart
// stay; the full path in the tooltip), what verification found and the open / copy path / reveal
// actions. A click elsewhere on the tile opens the detail. The badge, the verification and the full
// path are also the tile's accessible description.
class SearchResultCard : public QFrame {
    Q_OBJECT
public:
    // The match itself, or a photo shown beside it, which carries only its score, never the match's
    // badge: another frame of the session, or a similar photo, which says why it is no match when
    // it scores as high as a match needs.
    enum class Role { match, sessionFrame, similar };

    SearchResultCard(SearchResult result, PhotoSearchController& controller, ImageLoader& images,
                     Role role = Role::match, QWidget* parent = nullptr);

    const SearchResult& result() const { return result_; }
    ResultPicture* picture() const { return picture_; }
    // The file the picture is read from; empty for the placeholder.
    QString pictureSource() const { return source_; }
    // What verification found, as the tile reads it; empty when it found nothing to say.
    QString verificationText() const;
    QString folderText() const;
    // The match beside a photo with a higher percentage says it was chosen by matching points.
    void explainChosenByPoints();
    QPushButton* openButton() const { return open_; }
    QToolButton* revealButton() const { return reveal_; }
    QToolButton* copyPathButton() const { return copyPath_; }

    static constexpr int kPictureWidth = 320;

Q_SIGNALS:
    void detailRequested(const SearchResult& result);
    // The path is on the clipboard; the screen confirms it.
    void pathCopied();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* buildActions();
    void loadPicture(ImageLoader& images);
    void describe();

    SearchResult result_;
    PhotoSearchController& controller_;
    ResultPicture* picture_;
    ElidedLabel* name_;
    ElidedLabel* folder_;
    ElidedLabel* verification_;
    QPushButton* open_;
    QToolButton* copyPath_;
    QToolButton* reveal_;
    QString badge_;
    QString source_;
};

} // namespace kavren
