#pragma once

#include "domain/entities/library_root.h"

#include <QStackedWidget>

#include <vector>

class QVBoxLayout;

namespace kavren {

class CompactArrangement;
class FolderCard;
class LibraryController;

// The library's folders tab: a spinner while the first load runs, the empty state with "Add Photo
// Folder" when there are no folders, else one card per folder in the controller's order. Cards are kept
// and refilled on each refresh; only a change in the number of folders adds or removes some.
class FoldersTab : public QStackedWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 600;

    explicit FoldersTab(LibraryController& library, QWidget* parent = nullptr);

    void refresh();
    const std::vector<FolderCard*>& cards() const { return cards_; }

Q_SIGNALS:
    void addFolderRequested();
    void removeRequested(const kavren::LibraryRoot& root);
    // A folder's switch was flipped; the screen toggles it and reports a failure.
    void toggleRequested(const kavren::LibraryRoot& root);

private:
    QWidget* makeEmptyState();

    LibraryController& library_;
    QWidget* loading_;
    QWidget* empty_;
    QWidget* list_;
    QVBoxLayout* cardColumn_;
    std::vector<FolderCard*> cards_;
    CompactArrangement* arrangement_;
};

} // namespace kavren
