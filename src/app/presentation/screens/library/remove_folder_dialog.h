#pragma once

#include <QDialog>

namespace kavren {

// Asks before a folder leaves the library, showing its path and that the files themselves stay.
// Accepted by "Remove Folder", rejected by "Cancel".
class RemoveFolderDialog : public QDialog {
    Q_OBJECT
public:
    explicit RemoveFolderDialog(const QString& path, QWidget* parent = nullptr);
};

} // namespace kavren
