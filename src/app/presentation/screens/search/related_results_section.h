#pragma once

#include "application/search/search_types.h"
#include "presentation/screens/search/search_result_card.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace kavren {

class PhotoSearchController;
class ResultGrid;
class ImageLoader;

// Photos shown beside a search's outcome as smaller tiles under a title: the other frames of the
// match's session, or the similar photos when there is no match. Hidden while it has none.
class RelatedResultsSection : public QWidget {
    Q_OBJECT
public:
    RelatedResultsSection(PhotoSearchController& controller, ImageLoader& images, QWidget* parent = nullptr);

    // Replaces the tiles; role: what they are beside the match.
    void setResults(const QString& title, const std::vector<SearchResult>& results, SearchResultCard::Role role);
    void setCompact(bool compact);

    QString title() const;
    ResultGrid* grid() const { return grid_; }

Q_SIGNALS:
    void detailRequested(const SearchResult& result);
    void pathCopied();

private:
    PhotoSearchController& controller_;
    ImageLoader& images_;
    QLabel* title_;
    ResultGrid* grid_;
};

} // namespace kavren
