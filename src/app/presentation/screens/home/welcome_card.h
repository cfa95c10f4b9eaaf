#pragma once

#include <QFrame>

class QLabel;

namespace kavren {

// The home screen's invitation: what the program does, "Find Photo" and "Photo Folders", and a large
// decorative image icon at the right in the wide layout.
class WelcomeCard : public QFrame {
    Q_OBJECT
public:
    explicit WelcomeCard(QWidget* parent = nullptr);

    void setCompact(bool compact);

Q_SIGNALS:
    void findPhotoClicked();
    void photoFoldersClicked();

private:
    QLabel* decoration_;
};

} // namespace kavren
