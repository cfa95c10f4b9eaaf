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
// badge, the file name, what verification found and the open / reveal actions. A click elsewhere on
// the tile opens the detail. The badge and the verification are also the tile's accessible description.
class SearchResultCard : public QFrame {
    Q_OBJECT
public:
    // The match itself, or a photo shown beside it (another frame of the session, a similar photo),
    // which carries only its score, never the match's badge.
    enum class Role { match, related };

    SearchResultCard(SearchResult result, PhotoSearchController& controller, ImageLoader& images,
                     Role role = Role::match, QWidget* parent = nullptr);

    const SearchResult& result() const { return result_; }
    ResultPicture* picture() const { return picture_; }
    // The file the picture is read from; empty for the placeholder.
    QString pictureSource() const { return source_; }
    // What verification found, as the tile reads it; empty when it found nothing to say.
    QString verificationText() const;
    QPushButton* openButton() const { return open_; }
    QToolButton* revealButton() const { return reveal_; }

    static constexpr int kPictureWidth = 320;

Q_SIGNALS:
    void detailRequested(const SearchResult& result);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* buildActions();
    void loadPicture(ImageLoader& images);

    SearchResult result_;
    PhotoSearchController& controller_;
    ResultPicture* picture_;
    ElidedLabel* name_;
    ElidedLabel* verification_;
    QPushButton* open_;
    QToolButton* reveal_;
    QString source_;
};

} // namespace kavren
