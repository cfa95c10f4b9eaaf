#pragma once

#include <QFrame>

namespace kavren {

class AppearanceCard;
class ImageModelCard;
class MakerCard;
class ScanningPreferencesCard;
class SearchPreferencesCard;
class SettingsController;
class StorageInfoCard;
struct ScreenContext;

// The screen "Settings": the user settings, facts about the installation and the maker.
// Holds no state of its own; follows the SettingsController.
class SettingsScreen : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 650;

    explicit SettingsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    AppearanceCard* appearanceCard() const { return appearance_; }
    ScanningPreferencesCard* scanningCard() const { return scanning_; }
    SearchPreferencesCard* searchCard() const { return search_; }
    ImageModelCard* imageModelCard() const { return imageModel_; }
    StorageInfoCard* storageCard() const { return storage_; }
    MakerCard* makerCard() const { return maker_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrange(bool compact);

    SettingsController& settings_;
    AppearanceCard* appearance_;
    ScanningPreferencesCard* scanning_;
    SearchPreferencesCard* search_;
    ImageModelCard* imageModel_;
    StorageInfoCard* storage_;
    MakerCard* maker_;
    QWidget* content_;
    bool compact_ = false;
};

} // namespace kavren
