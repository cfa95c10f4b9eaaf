#include "application/settings/settings_controller.h"
#include "core/errors/app_failure.h"
#include "support/log_capture.h"
#include "support/wait_for.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using namespace kavren;

namespace {

class MemorySettings : public ISettingsRepository {
public:
    std::map<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;

    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        if (failReads)
            throw SettingsFailure(QStringLiteral("Failed to read setting \"%1\"").arg(key));
        const auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    QCoro::Task<> setSetting(QString key, QString value) override
    {
        if (failWrites)
            throw SettingsFailure(QStringLiteral("Failed to save setting \"%1\"").arg(key));
        values[key] = value;
        co_return;
    }
};

} // namespace

TEST(SettingsController, ReadsStoredValuesWithTheirRules)
{
    struct Case {
        std::map<QString, QString> stored;
        ThemeMode theme;
        bool autoWatch;
        int batchSize;
        bool showVerified = true;
    };
    const Case cases[] = {
        {{}, ThemeMode::dark, true, 50},
        {{{"theme_mode", "light"}, {"auto_watch", "false"}, {"batch_size", "20"}}, ThemeMode::light, false, 20},
        {{{"theme_mode", "LIGHT"}, {"auto_watch", "TRUE"}, {"batch_size", "abc"}}, ThemeMode::dark, true, 50},
        {{{"theme_mode", "system"}, {"auto_watch", "yes"}}, ThemeMode::system, false, 50},
        {{{"show_verified_below_threshold", "false"}}, ThemeMode::dark, true, 50, false},
        {{{"show_verified_below_threshold", "TRUE"}}, ThemeMode::dark, true, 50, true},
    };
    for (const auto& c : cases) {
        MemorySettings store;
        store.values = c.stored;
        SettingsController controller(store);
        QSignalSpy spy(&controller, &SettingsController::changed);
        test::waitFor(controller.loadSettings());
        EXPECT_EQ(controller.themeMode(), c.theme);
        EXPECT_EQ(controller.autoWatch(), c.autoWatch);
        EXPECT_EQ(controller.batchSize(), c.batchSize);
        EXPECT_EQ(controller.showVerifiedBelowThreshold(), c.showVerified);
        EXPECT_EQ(spy.count(), 2);
    }
}

TEST(SettingsController, FailedLoadKeepsDefaultsAndLogs)
{
    MemorySettings store;
    store.failReads = true;
    test::LogCapture log;
    SettingsController controller(store);
    test::waitFor(controller.loadSettings());
    EXPECT_EQ(controller.themeMode(), ThemeMode::dark);
    EXPECT_EQ(controller.batchSize(), 50);
    EXPECT_TRUE(log.contains("Failed to load settings from database"));
}

TEST(SettingsController, SettersNotifyBeforeWritingAndIgnoreNonPositiveBatchSizes)
{
    MemorySettings store;
    SettingsController controller(store);
    QSignalSpy spy(&controller, &SettingsController::changed);
    test::LogCapture log;

    test::waitFor(controller.setThemeMode(ThemeMode::system));
    test::waitFor(controller.setAutoWatch(false));
    test::waitFor(controller.setBatchSize(0));
    test::waitFor(controller.setBatchSize(-3));
    test::waitFor(controller.setBatchSize(75));
    test::waitFor(controller.setShowVerifiedBelowThreshold(false));
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(store.values.at("theme_mode"), "system");
    EXPECT_EQ(store.values.at("auto_watch"), "false");
    EXPECT_EQ(store.values.at("batch_size"), "75");
    EXPECT_EQ(store.values.at("show_verified_below_threshold"), "false");
    EXPECT_TRUE(log.contains("Theme mode updated to system"));

    store.failWrites = true;
    EXPECT_THROW(test::waitFor(controller.setThemeMode(ThemeMode::light)), SettingsFailure);
    EXPECT_EQ(controller.themeMode(), ThemeMode::light);
    EXPECT_EQ(spy.count(), 5);
}

TEST(SettingsController, TheModelDownloadAddressTakesOnlyWebAddresses)
{
    MemorySettings store;
    SettingsController settings(store);
    kavren::test::waitFor(settings.setModelDownloadAddress(QStringLiteral(" https://mirror.example/clip.onnx ")));
    EXPECT_EQ(settings.modelDownloadAddress(), QStringLiteral("https://mirror.example/clip.onnx"));
    EXPECT_EQ(store.values[QStringLiteral("model_download_address")], QStringLiteral("https://mirror.example/clip.onnx"));
    for (const char* refused : {"ftp://mirror.example/clip.onnx", "mirror.example/clip.onnx", "file:///tmp/clip.onnx"})
        EXPECT_ANY_THROW(kavren::test::waitFor(settings.setModelDownloadAddress(QString::fromLatin1(refused)))) << refused;
    EXPECT_EQ(settings.modelDownloadAddress(), QStringLiteral("https://mirror.example/clip.onnx"));
    kavren::test::waitFor(settings.setModelDownloadAddress(QString()));
    SettingsController reloaded(store);
    kavren::test::waitFor(reloaded.loadSettings());
    EXPECT_TRUE(reloaded.modelDownloadAddress().isEmpty());
}
