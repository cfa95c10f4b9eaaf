#pragma once

#include <QFrame>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kavren {

class HealthController;

// The image model's state where the studio works: without a model, that indexing and search are off,
// the places looked at and buttons that open the models folder and install a model file; with a
// generated test model, that search results mean nothing; while the photos are embedded again for a new
// model, how many are done. Hidden while a real model is loaded and nothing waits. Shown by the home
// and the library screens; it follows the health controller by itself.
class ModelStatePanel : public QFrame {
    Q_OBJECT
public:
    // Below this width of its own the two buttons stand one above the other.
    static constexpr int kButtonsSideBySideFrom = 560;

    explicit ModelStatePanel(HealthController& health, QWidget* parent = nullptr);

    QString headline() const;
    QString detail() const;
    QString searchedPlaces() const;
    QPushButton* openFolderButton() const { return openFolder_; }
    QPushButton* installButton() const { return install_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    HealthController& health_;
    QLabel* headline_;
    QLabel* detail_;
    QLabel* places_;
    QLabel* installMessage_;
    QPushButton* openFolder_;
    QPushButton* install_;
    QBoxLayout* buttons_;
    bool reportRequested_ = false;
};

} // namespace kavren
