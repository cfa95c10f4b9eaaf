#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

namespace kavren {

class HealthController;
class ModelDownloadBox;
class ModelDownloadController;
class SettingsController;

// The card "Image Model": the model in use, the address the model is downloaded from (a mirror in
// place of the manifest's, for networks that cannot reach it) and, while no real model is loaded, its
// download.
class ImageModelCard : public QFrame {
    Q_OBJECT
public:
    // `download` absent: the program has no manifest to download from.
    ImageModelCard(SettingsController& settings, HealthController& health, ModelDownloadController* download,
                   QWidget* parent = nullptr);

    void refresh();

    QLineEdit* addressEdit() const { return address_; }
    QString addressError() const;
    ModelDownloadBox* downloadBox() const { return downloadBox_; }

private:
    void saveAddress();

    SettingsController& settings_;
    HealthController& health_;
    ModelDownloadController* download_;
    QLabel* inUse_;
    QLineEdit* address_;
    QLabel* addressError_;
    ModelDownloadBox* downloadBox_ = nullptr;
};

} // namespace kavren
