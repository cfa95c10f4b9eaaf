#pragma once

#include <QFrame>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kavren {

class HealthController;
class ModelDownloadBox;
class ModelDownloadController;

// The image model's state where the studio works: without a model, that indexing and search are off,
// the places looked at, the model's download and buttons that open the models folder and install a
// model file; with a generated test model, that search results mean nothing; after a download or an
// install, the model loaded or the offer to restart; while the photos are embedded again for a new
// model, how many are done. Hidden while a real model is loaded and nothing waits. Shown by the home
// and the library screens; it follows the health and download controllers by itself.
class ModelStatePanel : public QFrame {
    Q_OBJECT
public:
    // Below this width of its own the two buttons stand one above the other.
    static constexpr int kButtonsSideBySideFrom = 560;

    // `download` absent: the program has no manifest to download from.
    explicit ModelStatePanel(HealthController& health, ModelDownloadController* download = nullptr,
                             QWidget* parent = nullptr);

    QString headline() const;
    QString detail() const;
    QString searchedPlaces() const;
    QPushButton* openFolderButton() const { return openFolder_; }
    QPushButton* installButton() const { return install_; }
    QPushButton* restartButton() const { return restart_; }
    ModelDownloadBox* downloadBox() const { return downloadBox_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    HealthController& health_;
    ModelDownloadController* download_;
    QLabel* icon_ = nullptr;
    QLabel* headline_;
    QLabel* detail_;
    QLabel* places_;
    QLabel* installMessage_;
    QPushButton* openFolder_;
    QPushButton* install_;
    QPushButton* restart_;
    ModelDownloadBox* downloadBox_ = nullptr;
    QBoxLayout* buttons_;
    bool reportRequested_ = false;
};

} // namespace kavren
