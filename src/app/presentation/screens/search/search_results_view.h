#pragma once

#include "application/search/search_types.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace kavren {

class PhotoSearchController;
class ResultGrid;
class ScaledImageLoader;
class SnackBar;
class StageMessage;

// The results stage: the no-match notice, or the header with the search time and the grid of match
// cards. Compact below 620 of its own width. Cards are made again only when the results change.
class SearchResultsView : public QWidget {
    Q_OBJECT
public:
    explicit SearchResultsView(PhotoSearchController& controller, QWidget* parent = nullptr);

    void refresh();
    bool isCompact() const { return compact_; }
    bool showsNoMatch() const;

    QString foundInText() const;
    ResultGrid* grid() const { return grid_; }
    StageMessage* noMatch() const { return noMatch_; }

    static constexpr int kCompactBelow = 620;

Q_SIGNALS:
    void detailRequested(const SearchResult& result);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool compact);
    QPushButton* adjustButton();
    QPushButton* newCaptureButton();

    PhotoSearchController& controller_;
    ScaledImageLoader* loader_;
    QStackedLayout* pages_;
    StageMessage* noMatch_;
    QGridLayout* header_;
    QWidget* heading_;
    QLabel* foundIn_;
    QPushButton* adjust_;
    QPushButton* newCapture_;
    ResultGrid* grid_;
    std::vector<SearchResult> shown_;
    bool compact_ = false;
    bool arranged_ = false;
};

} // namespace kavren
