#include "presentation/screens/settings/settings_screen.h"

#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_color_scheme.h"
#include "domain/repositories/i_settings_repository.h"
#include "presentation/root/kavren_app.h"
#include "presentation/screens/settings/appearance_card.h"
#include "presentation/screens/settings/diagnostic_row.h"
#include "presentation/screens/settings/image_model_card.h"
#include "presentation/screens/settings/maker_card.h"
#include "presentation/screens/settings/scanning_preferences_card.h"
#include "presentation/screens/settings/search_preferences_card.h"
#include "presentation/screens/settings/storage_info_card.h"
#include "presentation/widgets/segmented_choice.h"
#include "presentation/widgets/toggle_switch.h"
#include "support/fixed_pitch.h"
#include "support/screen_environment.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

// Takes the addresses that would go to the browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url.toString(); }
};

class DarkDesktop : public SystemColorScheme {
public:
    bool prefersDark() const override { return true; }
};

class SettingsScreenTest : public ::testing::Test {
protected:
    SettingsScreen& show(int width, const ScreenContext& context)
    {
        screen = std::make_unique<SettingsScreen>(context);
        screen->resize(width, 900);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        return *screen;
    }

    std::optional<QString> stored(const QString& key)
    {
        return test::waitFor(env.registry().get<ISettingsRepository>().getSetting(key));
    }

    SettingsController& settings() { return env.context().settings; }

    ScreenEnvironment env;
    std::unique_ptr<SettingsScreen> screen;
};

// The value widget of the row with this label.
QWidget* valueOf(const std::vector<DiagnosticRow*>& rows, const QString& label)
{
    for (DiagnosticRow* row : rows)
        if (row->findChild<QLabel*>()->text() == label)
            return row->valueWidget();
    return nullptr;
}

TEST_F(SettingsScreenTest, CompactBelow650AndRowsStackTheirLabels)
{
    show(650, env.context());
    EXPECT_FALSE(screen->isCompact());
    const auto labelAndValue = [&] {
        DiagnosticRow* row = screen->storageCard()->rows().front();
        return std::pair(row->findChild<QLabel*>()->geometry(), row->valueWidget()->geometry());
    };
    EXPECT_EQ(labelAndValue().first.width(), DiagnosticRow::kLabelWidth);
    EXPECT_EQ(labelAndValue().first.top(), labelAndValue().second.top());

    screen->resize(649, 900);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isCompact());
    EXPECT_GT(labelAndValue().second.top(), labelAndValue().first.bottom());
    EXPECT_TRUE(screen->makerCard()->rows().front()->isCompact());
}

TEST_F(SettingsScreenTest, StorageFolderShowsTheDatabaseFolderInMonospaceWhenItHoldsBackslashes)
{
    show(1000, env.context());
    const QString path = QDir::toNativeSeparators(QFileInfo(env.context().databasePath.value_or(QString())).path());
    auto* storage = qobject_cast<QLabel*>(valueOf(screen->storageCard()->rows(), QStringLiteral("Storage Folder")));
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->text(), path);
    EXPECT_TRUE(isFixedPitch(storage->font()));
    EXPECT_TRUE(storage->textInteractionFlags() & Qt::TextSelectableByMouse);

    const ScreenContext& c = env.context();
    const struct {
        std::optional<QString> databasePath;
        QString shown;
        bool monospace;
    } cases[] = {
        {QStringLiteral(R"(C:\Users\Studio\AppData\Roaming\Orbisk\Kavren\Brennick\quillane.db)"),
         QStringLiteral(R"(C:\Users\Studio\AppData\Roaming\Orbisk\Kavren\Brennick)"), true},
        {std::nullopt, QStringLiteral("In-Memory / Local"), false},
    };
    for (const auto& k : cases) {
        show(1000, ScreenContext{c.navigation, c.settings, c.library, c.health, c.search, c.snackBar, c.imageFiles,
                                 c.images, k.databasePath});
        auto* label = qobject_cast<QLabel*>(valueOf(screen->storageCard()->rows(), QStringLiteral("Storage Folder")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), k.shown);
        EXPECT_EQ(isFixedPitch(label->font()), k.monospace);
    }
    auto* name = qobject_cast<QLabel*>(valueOf(screen->storageCard()->rows(), QStringLiteral("Application Name")));
    EXPECT_EQ(name->text(), QStringLiteral("Kavren"));
    EXPECT_FALSE(isFixedPitch(name->font()));
}

TEST_F(SettingsScreenTest, BatchSizeChoicesAreStoredAndAnUnlistedStoredSizeIsKept)
{
    test::waitFor(settings().setBatchSize(30));
    show(1000, env.context());
    QComboBox* box = screen->scanningCard()->batchSizeBox();
    QStringList labels;
    for (int i = 0; i < box->count(); ++i)
        labels << box->itemText(i);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("25 photos (Low CPU)"), QStringLiteral("50 photos (Recommended)"),
                                   QStringLiteral("100 photos (Fast)"), QStringLiteral("200 photos (Maximum)"),
                                   QStringLiteral("30 photos (Custom)")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("30 photos (Custom)"));
    EXPECT_EQ(stored(QStringLiteral("batch_size")), QStringLiteral("30"));

    box->setFocus();
    box->setCurrentIndex(1);
    QTest::keyClick(box, Qt::Key_Down); // the user moves to "100 photos (Fast)"
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("batch_size")) == QStringLiteral("100"); }, 5s));
    EXPECT_EQ(settings().batchSize(), 100);
    EXPECT_EQ(box->currentText(), QStringLiteral("100 photos (Fast)"));
    EXPECT_EQ(box->count(), 4); // the custom entry is gone with the custom size
}

TEST_F(SettingsScreenTest, TheWatchingSwitchIsStoredAndItsTrackIsOrangeWhenOn)
{
    show(1000, env.context());
    ToggleSwitch* watch = screen->scanningCard()->watchSwitch();
    const auto trackColour = [&] {
        const QImage image = watch->grab().toImage();
        return image.pixelColor(image.width() / 2, 2);
    };
    ASSERT_TRUE(watch->isChecked());
    EXPECT_EQ(trackColour(), AppTheme::current().accent);

    QTest::mouseClick(watch, Qt::LeftButton);
    EXPECT_FALSE(settings().autoWatch());
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("auto_watch")) == QStringLiteral("false"); }, 5s));
    EXPECT_FALSE(watch->isChecked());
    EXPECT_EQ(trackColour(), AppTheme::current().border);
}

TEST_F(SettingsScreenTest, TheVerifiedOriginalsSwitchIsStoredAndReachesTheSearch)
{
    show(420, env.context());
    ToggleSwitch* verified = screen->searchCard()->verifiedSwitch();
    ASSERT_TRUE(verified->isChecked());
    EXPECT_EQ(verified->accessibleName(), QStringLiteral("Show Verified Originals Below 90%"));
    QTest::mouseClick(verified, Qt::LeftButton);
    EXPECT_FALSE(settings().showVerifiedBelowThreshold());
    EXPECT_FALSE(env.context().search.showVerifiedBelowThreshold());
    EXPECT_TRUE(waitUntil(
        [&] { return stored(QStringLiteral("show_verified_below_threshold")) == QStringLiteral("false"); }, 5s));
    EXPECT_FALSE(verified->isChecked());
}

TEST_F(SettingsScreenTest, EveryAddressOpensInTheBrowser)
{
    BrowserStandIn browser;
    show(1000, env.context());
    auto* parent = qobject_cast<QToolButton*>(valueOf(screen->storageCard()->rows(), QStringLiteral("Parent Platform")));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->text(), QStringLiteral("Orbisk (https://orbisk.example.com)"));
    EXPECT_TRUE(parent->font().underline());
    QTest::mouseClick(parent, Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QToolButton*>(valueOf(screen->makerCard()->rows(), QStringLiteral("Studio Cloud Portal"))),
                      Qt::LeftButton);
    QTest::mouseClick(screen->makerCard()->logoButton(), Qt::LeftButton);
    QPushButton* open = nullptr;
    for (QPushButton* button : screen->makerCard()->findChildren<QPushButton*>())
        if (button->text().startsWith(QStringLiteral("Open Orbisk Website")))
            open = button;
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Orbisk Website (orbisk.example.com)"));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return browser.opened.size() == 4; }, 5s));
    EXPECT_EQ(browser.opened,
              (QStringList{QStringLiteral("https://orbisk.example.com"), QStringLiteral("https://studio.orbisk.example.com"),
                           QStringLiteral("https://orbisk.example.com"), QStringLiteral("https://orbisk.example.com")}));
}

TEST_F(SettingsScreenTest, ChoosingLightRethemesTheWindowAtOnceAndIsStored)
{
    DarkDesktop desktop;
    KavrenApp app(env.registry(), desktop);
    app.resize(1280, 720);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    env.context().navigation.navigateTo(AppView::settings);
    SettingsScreen* shown = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shown = app.findChild<SettingsScreen*>()) != nullptr; }, 5s));
    SegmentedChoice* choice = shown->appearanceCard()->themeChoice();
    EXPECT_EQ(choice->selectedIndex(), 0); // dark by default

    QTest::mouseClick(choice->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(settings().themeMode(), ThemeMode::light);
    EXPECT_TRUE(waitUntil([&] {
        const QImage image = app.grab().toImage();
        return image.pixelColor(image.width() - 20, image.height() - 20) == QColor(0xFA, 0xFA, 0xFA);
    }, 5s));
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("theme_mode")) == QStringLiteral("light"); }, 5s));
    EXPECT_EQ(choice->selectedIndex(), 1);
}

// The mirror address: a refused one is said and not stored; a web address is stored.
TEST_F(SettingsScreenTest, TheModelDownloadAddressIsCheckedAndStored)
{
    show(1000, env.context());
    QLineEdit* edit = screen->imageModelCard()->addressEdit();
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Model download address"));
    for (const auto& [typed, refused] : {std::pair{"mirror.example/clip.onnx", true},
                                          std::pair{"https://mirror.example/clip.onnx", false}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        if (refused) {
            EXPECT_TRUE(waitUntil([&] { return !screen->imageModelCard()->addressError().isEmpty(); }, 5s));
            EXPECT_FALSE(stored(QStringLiteral("model_download_address")).has_value());
        } else {
            EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("model_download_address")) == QLatin1String(typed); }, 5s));
            EXPECT_TRUE(screen->imageModelCard()->addressError().isEmpty());
        }
    }
}

} // namespace
} // namespace kavren::test

#include "settings_screen_test.moc"
