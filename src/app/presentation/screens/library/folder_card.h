#pragma once

#include "application/library/folder_state.h"
#include "domain/entities/library_root.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kavren {

class ElidedLabel;
class ToggleSwitch;

// One monitored folder: its path, when it was added and whether it is watched or its drive is
// missing, with a switch that turns it on or off and a red button that asks to remove it.
class FolderCard : public QFrame {
    Q_OBJECT
public:
    explicit FolderCard(QWidget* parent = nullptr);

    void setRoot(const LibraryRoot& root, FolderState state);
    const LibraryRoot& root() const { return root_; }
    // Smaller paddings for a narrow list.
    void setCompact(bool compact);

    QString infoText() const;
    static QString statusText(FolderState state);
    ToggleSwitch* enabledSwitch() const { return switch_; }
    QToolButton* removeButton() const { return remove_; }

Q_SIGNALS:
    void toggleRequested(const kavren::LibraryRoot& root);
    void removeRequested(const kavren::LibraryRoot& root);

private:
    LibraryRoot root_;
    FolderState state_ = FolderState::active;
    ElidedLabel* path_;
    ElidedLabel* info_;
    ToggleSwitch* switch_;
    QToolButton* remove_;
    QHBoxLayout* row_;
};

} // namespace kavren
