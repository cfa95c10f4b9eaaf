#pragma once

#include "application/search/search_types.h"

#include <QWidget>

#include <vector>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace kavren {

class CompactArrangement;
class PhotoSearchController;
class RelatedResultsSection;
class ResultGrid;
class ImageLoader;
class SnackBar;
class StageMessage;

// The results stage: the no-match notice with the similar photos under it, or the header with the
// search time, the grid of match cards, the other frames of the match's session (those verification
// confirmed) and the photos that only look alike. Compact below 620 of its own width. Cards are made
// again only when the photos shown change.
class SearchResultsView : public QWidget {
    Q_OBJECT
public:
    SearchResultsView(PhotoSearchController& controller, ImageLoader& images, QWidget* parent = nullptr);

    void refresh();
    // Shows these matches and the photos beside them (the session's other frames and similar photos,
    // or the similar photos when there is no match; undecided: frames verification could not tell
    // apart, none named the match; unavailable: no match, and closer photos are on a disconnected
    // drive); refresh() passes the controller's.
    void showResults(const std::vector<SearchResult>& results, const std::vector<SearchResult>& related,
                     bool undecided = false, bool unavailable = false);
    bool isCompact() const;
    bool showsNoMatch() const;

    QString foundInText() const;
    ResultGrid* grid() const { return grid_; }
    StageMessage* noMatch() const { return noMatch_; }
    // The section of the page shown: the session's frames beside a match, or the similar photos.
    RelatedResultsSection* relatedSection() const;
    // The photos beside a match that verification did not confirm as frames of its session.
    RelatedResultsSection* similarBesideMatch() const { return matchSimilar_; }

    static constexpr int kCompactBelow = 620;

Q_SIGNALS:
    void detailRequested(const SearchResult& result);
    void pathCopied();

private:
    void arrange(bool compact);
    QPushButton* adjustButton();
    QPushButton* newCaptureButton();
    void placeSessionFrames();
    void showNotice(bool undecided, bool unavailable);
    void showRelated(const std::vector<SearchResult>& results, const std::vector<SearchResult>& related,
                     bool undecided);
    void follow(RelatedResultsSection* section);

    PhotoSearchController& controller_;
    ImageLoader& images_;
    QStackedLayout* pages_;
    QWidget* noMatchPage_;
    QLabel* noMatchIcon_;
    StageMessage* noMatch_;
    RelatedResultsSection* similar_;
    QGridLayout* header_;
    QWidget* heading_;
    QLabel* foundIn_;
    QPushButton* adjust_;
    QPushButton* newCapture_;
    ResultGrid* grid_;
    RelatedResultsSection* sessionFrames_;
    RelatedResultsSection* matchSimilar_;
    QBoxLayout* matchRow_; // the match and its session's frames: side by side when wide
    std::vector<SearchResult> shown_;
    std::vector<SearchResult> shownRelated_;
    bool shownUndecided_ = false;
    CompactArrangement* arrangement_;
};

} // namespace kavren
