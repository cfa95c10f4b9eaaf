#pragma once

#include "application/search/search_types.h"

#include <QFrame>

class QPushButton;
class QToolButton;

namespace kavren {

class ElidedLabel;
class PhotoSearchController;
class ResultPicture;
class ScaledImageLoader;

// One match as a tile: the picture (thumbnail, else the original, else a placeholder) with its score
// badge, the file name and the open / reveal actions. A click elsewhere on the tile opens the detail.
class SearchResultCard : public QFrame {
    Q_OBJECT
public:
    SearchResultCard(SearchResult result, PhotoSearchController& controller, ScaledImageLoader& loader,
                     QWidget* parent = nullptr);

    const SearchResult& result() const { return result_; }
    ResultPicture* picture() const { return picture_; }
    // The file the picture is read from; empty for the placeholder.
    QString pictureSource() const { return source_; }
    QPushButton* openButton() const { return open_; }
    QToolButton* revealButton() const { return reveal_; }

    static constexpr int kPictureWidth = 320;

Q_SIGNALS:
    void detailRequested(const SearchResult& result);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SearchResult result_;
    PhotoSearchController& controller_;
    ResultPicture* picture_;
    ElidedLabel* name_;
    QPushButton* open_;
    QToolButton* reveal_;
    QString source_;
};

} // namespace kavren
